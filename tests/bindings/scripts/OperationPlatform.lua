-- The operation platform as the scripts see it; the runner has no host, so the SDK answers its
-- defaults.
local OP = OperationPlatform
local names = {'type', 'sendServerID', 'IsPending', 'SetPending', 'IsPreview', 'IsPreviewInternal', 'IsLogined',
  'Login', 'SwitchAccount', 'GetLoginUin', 'GetSession', 'ShowToolBar', 'HideToolBar', 'Logout', 'GetIdentifier',
  'SendAdIdentifier'}
for _, name in ipairs(names) do check(type(OP[name]) == 'function', name .. ' is bound') end
eq(OP:type(), 5, 'type')
OP:SetPending(true)
eq(OP:IsPending(), true, 'pending set')
OP:SetPending(false)
eq(OP:IsPending(), false, 'pending cleared')
eq(OP:IsPreview(), false, 'preview')
eq(OP:IsPreviewInternal(), false, 'internal preview')
eq(OP:IsLogined(), false, 'no host: not logged in')
eq(OP:GetLoginUin(), '', 'no host: no uin')
eq(OP:GetSession(), '', 'no host: no session')
eq(OP:GetIdentifier(), '', 'no identifier handed over')
OP:sendServerID(1024)
OP:SendAdIdentifier('', 1)
OP:SendAdIdentifier('http://127.0.0.1:9/ad', 2)  -- no identifier: nothing is sent
OP:Login()
OP:SwitchAccount()
OP:Logout()
OP:ShowToolBar()
OP:HideToolBar()
eq(OperationPlatform_JB_Tarvo, 4, 'platform constant')
eq(LoginResult_PlatformError, 2, 'login result constant')
raises(function() OP:sendServerID('x') end, 'sendServerID', 'a text for the server id')
