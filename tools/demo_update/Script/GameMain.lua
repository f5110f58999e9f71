-- The main script as the update server delivers it (the bundle holds an older one): the road's
-- proof that the game entry runs what the resource update downloaded. It shows the first game
-- screen from its description in the bundle, logs in to the loopback account server with the
-- demo account, takes the server list, enters the game server the login names and shows the
-- role it plays. Each step writes one line to the marker "road.marker" in the working directory.
-- The road script fills in the servers' address, the account and the login frame below.
local ACCOUNT_HOST, ACCOUNT_PORT = '@ACCOUNT_HOST@', tonumber('@ACCOUNT_PORT@')
local ACCOUNT_NAME, ACCOUNT_PASSWORD = '@ACCOUNT_NAME@', '@ACCOUNT_PASSWORD@'
-- The login starts at this frame, after the host's picture of the screen as it was built.
local LOGIN_FRAME = tonumber('@LOGIN_FRAME@')

local function mark(line)
  local f = io.open('road.marker', 'a')
  f:write(line, '\n')
  f:close()
end
mark('GameMain.lua from the update')

PelFontAgent:shared():InstallFont('Game', 'Font/Game.ttf')
PelFontAgent:shared():setGlobalDelegate(CTextDelegate:shared())  -- the labels' colour markup

local manager = CGameManager:shread()
manager:runScheme('Scheme/Main.json')
-- The game scene holds the screen as its only child.
local scene = manager:getCurrRunNode()
local screen = scene and scene:getChildByTag(-1)
if not screen then
  mark('screen Scheme/Main.json missing')
  return
end
mark('screen ' .. screen:getName())
OperationPlatform:GetLoginUin()  -- the channel account the login screens would show
local roleName, roleLevel, status = screen:getElement('RoleName'), screen:getElement('RoleLevel'), screen:getElement('Status')
local serverList = screen:getElement('ServerList')

local function show(text)
  if status then status:SetText(text) end
end

-- PostMethod consumes one reference of the list: the script adds it.
local function post(logic, name, ...)
  local args = LogicVariant:createArray()
  for _, add in ipairs({...}) do add(args) end
  args:retain()
  logic:PostMethod(name, args)
end
local function text(value) return function(args) args:addVariantWithString(value) end end
local function int(value) return function(args) args:addVariantWithInt(value) end end
local function bool(value) return function(args) args:addVariantWithBool(value) end end

local function enterGameServer(server, account, token)
  local host, port = string.match(server.address, '^(.+):(%d+)$')
  local game = CGameLogic:create()
  manager:runLogic(game)  -- the login's connection closes at the next frame
  game:RegisterScriptMethod('OnNetworkConnectResult', function(result)
    mark('game server ' .. server.address .. ' connect ' .. result)
    if result == 0 then
      post(game, 'PostMethod_GameServerCheck', int(account), text(token))
    else
      show('游戏服务器连接失败')
    end
  end)
  game:RegisterScriptMethod('GSCheckResult', function(passed)
    mark('game server check ' .. passed)
    if passed ~= 1 then
      show('游戏服务器验证失败')
      return
    end
    post(game, 'PostMethod_RoleLoginServer', int(account), int(server.id), text(token))
  end)
  game:RegisterScriptMethod('GSRoleLoginServerReult', function(result) mark('role login ' .. result) end)
  game:RegisterScriptMethod('GSRoleUserInfoReult', function(role)
    mark('role ' .. role.Name .. ' level ' .. role.Level)
    if roleName then roleName:SetText('角色: #<color>FFE890</color>' .. role.Name .. '#<reset>') end
    if roleLevel then roleLevel:SetText('等级: #<color>FFE890</color>' .. role.Level .. '#<reset>') end
    show('已进入游戏服务器 ' .. server.name)
  end)
  game:Connect(host or '', tonumber(port) or 0, 0)
end

local function logIn()
  local login = CLoginLogic:create()
  manager:runLogic(login)  -- takes over the script's reference
  local accountId
  local servers = {}
  login:RegisterScriptMethod('OnNetworkConnectResult', function(result)
    mark('account server connect ' .. result)
    if result ~= 0 then
      show('登录服务器连接失败')
      return
    end
    post(login, 'PostMethod_AuthLogonChallenge', text(ACCOUNT_NAME), text(ACCOUNT_PASSWORD))
  end)
  login:RegisterScriptMethod('AuthLogonChallenge', function()
    mark('account server answered: no such account')
    show('登录服务器: 账号不存在')
  end)
  login:RegisterScriptMethod('AuthLogonProof', function(result)
    mark('logon proof ' .. result)
    if result ~= 0 then show('登录服务器: 密码错误') end
  end)
  login:RegisterScriptMethod('addAccountInfo', function(id) accountId = id end)
  login:RegisterScriptMethod('addServerItem', function(id, name, address)
    servers[#servers + 1] = {id = id, name = name, address = address}
    if serverList then
      local item = LabelPelFont:Create('Game')
      item:SetFontSize(26)
      item:SetTextColor(eng.Color3B(230, 230, 240))
      item:SetText(id .. '  ' .. name)
      serverList:addItem(item)
    end
  end)
  login:RegisterScriptMethod('SynchroSerListEnd', function()
    mark('servers ' .. #servers)
    for _, server in ipairs(servers) do post(login, 'PostMethod_CheckServerRole', int(server.id), int(accountId or 0)) end
  end)
  login:RegisterScriptMethod('addAccountRoleInfo', function(serverId, value, a, b, c, d, name)
    mark('role on server ' .. serverId .. ': ' .. name)
    post(login, 'PostMethod_LoginGameServer', int(serverId), int(accountId or 0), bool(false))
  end)
  login:RegisterScriptMethod('LoginGameServerResult', function(serverId, account, value, token)
    mark('game server login ' .. serverId)
    for _, server in ipairs(servers) do
      if server.id == serverId then
        show('正在进入游戏服务器 ' .. server.name .. '...')
        enterGameServer(server, account, token)
        return
      end
    end
    show('登录服务器没有给出游戏服务器')
  end)
  login:Connect(ACCOUNT_HOST, ACCOUNT_PORT, 0)
end

local scheduler = eng.Director:shared():getScheduler()
local waiting
waiting = scheduler:scheduleScriptFunc(function()
  if eng.Director:shared():getTotalFrames() < LOGIN_FRAME then return end
  scheduler:unscheduleScriptEntry(waiting)
  logIn()
end, 0, false)
