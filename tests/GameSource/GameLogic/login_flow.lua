-- The whole account-server login as the login screens drive it, through the bindings only:
-- an unknown account, a guest account, then a user account with its role check and the
-- game-server login token. Every callback writes one line to `transcript`; `done` is set at the
-- end. The game manager owns the login object and ticks it every frame. Expects the globals
-- `host` and `port`; `finish()` closes the connection.

transcript = {}
done = false

local function note(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring(select(i, ...)) end
  transcript[#transcript + 1] = table.concat(parts, ' ')
end

-- PostMethod consumes one reference of the list: the script adds it.
local function post(name, ...)
  local args = LogicVariant:createArray()
  for _, add in ipairs({...}) do add(args) end
  args:retain()
  login:PostMethod(name, args)
end
local function text(value) return function(args) args:addVariantWithString(value) end end
local function int(value) return function(args) args:addVariantWithInt(value) end end
local function bool(value) return function(args) args:addVariantWithBool(value) end end

local phase = 'unknown'
local guestName, guestPassword, accountId

login = CLoginLogic:create()
CGameManager:shread():runLogic(login)  -- takes over the script's reference

login:RegisterScriptMethod('OnNetworkConnect', function(h, p) note('connecting', h) end)
login:RegisterScriptMethod('OnNetworkConnectResult', function(result)
  note('connected', result)
  if result == 0 then post('PostMethod_AuthLogonChallenge', text('nobody'), text('nothing')) end
end)
login:RegisterScriptMethod('OnClose', function() note('closed') end)

login:RegisterScriptMethod('AuthLogonChallenge', function()
  note('unknown account')
  phase = 'guest'
  post('PostMethod_RegisterAguestAccount')
end)
login:RegisterScriptMethod('RegisterGuestAccountResult', function(result, name, password, id)
  note('guest', result, string.sub(name, 1, 5), id > 0)
  guestName, guestPassword = name, password
  post('PostMethod_AuthLogonChallenge', text(guestName), text(guestPassword))
end)
login:RegisterScriptMethod('RegisterAccountResult', function(result)
  note('registered', result)
  post('PostMethod_AuthLogonChallenge', text('hero01'), text('open sesame'))
end)
login:RegisterScriptMethod('AuthLogonProof', function(result) note('proof', phase, result) end)
login:RegisterScriptMethod('addAccountInfo', function(id, v2, v3, v4, v5, v6, v7, v8)
  accountId = id
  local function whole(n) return string.format('%.0f', n) end  -- 64-bit values arrive as numbers
  note('account', v2, v3, v4, v5, whole(v6), whole(v7), whole(v8))
end)
login:RegisterScriptMethod('SynchroSerListBegin', function() note('servers') end)
login:RegisterScriptMethod('addServerItem', function(id, name, address, v1, v3, v4, v5, v6)
  note('server', id, name, address, v1, v3, v4, v5, v6)
end)
login:RegisterScriptMethod('SynchroSerListEnd', function()
  note('servers end')
  if phase == 'guest' then
    phase = 'user'
    post('PostMethod_RegisterAccount', text('hero01'), text('open sesame'), text('channel-7'))
  else
    post('PostMethod_CheckServerRole', int(1), int(accountId))  -- no role there: no answer
    post('PostMethod_CheckServerRole', int(2), int(accountId))
  end
end)
login:RegisterScriptMethod('addAccountRoleInfo', function(server, value, a, b, c, d, name)
  note('role', server, value == accountId * 10, a, b, c, d, name)
  post('PostMethod_LoginGameServer', int(server), int(accountId), bool(false))
end)
login:RegisterScriptMethod('LoginGameServerResult', function(server, account, value, token)
  note('token', server, account == accountId, value, token)
  done = true
end)

function finish()
  login:CloseSocket()
  login = nil
end

note('connect call', login:Connect(host, port, 0))
