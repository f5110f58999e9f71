-- The main script as the update server delivers it (the bundle holds an older one): the road's
-- proof that the game entry runs what the resource update downloaded. It writes the marker
-- "road.marker" in the working directory, shows the first game screen (a background, panels and
-- labels in the bundle's font) and logs in to the loopback account server, showing its answer.
-- The road script fills in the account server's address below.
local ACCOUNT_HOST, ACCOUNT_PORT = '@ACCOUNT_HOST@', tonumber('@ACCOUNT_PORT@')

local function mark(line)
  local f = io.open('road.marker', 'a')
  f:write(line, '\n')
  f:close()
end
mark('GameMain.lua from the update')

PelFontAgent:shared():InstallFont('Game', 'Font/Game.ttf')

local scene = eng.Scene:create()
scene:addChild(eng.LayerColor:create(eng.Color4B(24, 40, 72, 255)))
local panel = eng.LayerColor:create(eng.Color4B(200, 160, 60, 255), 600, 120)
panel:setPosition(eng.Point(268, 400))
scene:addChild(panel)
local function label(text, x, y)
  local l = LabelPelFont:Create('Game')
  l:SetFontSize(32)
  l:SetTextColor(eng.Color3B(255, 255, 255))
  l:SetText(text)
  l:setPosition(eng.Point(x, y))
  scene:addChild(l)
  return l
end
label('欢迎来到游戏', 568, 460)
local status = label('正在连接登录服务器...', 568, 240)
eng.Director:shared():replaceScene(scene)
OperationPlatform:GetLoginUin()  -- the channel account the login screens would show

local login = CLoginLogic:create()
CGameManager:shread():runLogic(login)
login:RegisterScriptMethod('OnNetworkConnectResult', function(result)
  mark('account server connect ' .. result)
  if result ~= 0 then
    status:SetText('登录服务器连接失败')
    return
  end
  local args = LogicVariant:createArray()
  args:addVariantWithString('nobody')
  args:addVariantWithString('nothing')
  args:retain()
  login:PostMethod('PostMethod_AuthLogonChallenge', args)
end)
login:RegisterScriptMethod('AuthLogonChallenge', function()
  mark('account server answered: no such account')
  status:SetText('登录服务器: 账号不存在')
end)
login:Connect(ACCOUNT_HOST, ACCOUNT_PORT, 0)
