-- The font service and the text delegates as the scripts use them: fonts installed from the
-- bundle, the global delegate, the banned-word filter on a copy, replace answers through the
-- string object the handler is given.
local agent = PelFontAgent:shared()
eq(tolua.type(agent), 'PelFontAgent', 'a plain reference')
check(agent:InstallFont('Font/dejavu.ttf'), 'InstallFont by path')
check(agent:InstallFont('sans', 'Font/dejavu.ttf'), 'InstallFont by name')
check(not agent:InstallFont('Font/missing.ttf'), 'a missing file is reported')
check(not agent:InstallFont('nofolder.ttf'), 'a path without a folder')

local shared = CTextDelegate:shared()
eq(tolua.type(shared), 'CTextDelegate', 'the shared delegate')
agent:setGlobalDelegate(shared)
eq(agent:getGlobalDelegate(), shared, 'getGlobalDelegate')

local delegate = PelFontDelegate:create()
delegate:InitFilter('Config/filter.xml')
eq(delegate:CheckFilter('a bad day'), false, 'CheckFilter finds the word')
eq(delegate:CheckFilter('a good day'), true, 'CheckFilter of a clean text')
local original = 'bad bad 坏蛋'
eq(delegate:CheckFilterReplace(original), '*** bad **', 'CheckFilterReplace')
eq(original, 'bad bad 坏蛋', 'the argument is not written')
eq(delegate:CheckFilterReplace(nil), nil, 'CheckFilterReplace(nil)')

local asked
delegate:registerScriptReplaceString(function(key, value, out)
  asked = key .. '=' .. value
  out:setString('answer')
end)
delegate:registerScriptTouchLinked(function() end)
raises(function() delegate.CheckFilter('x') end, 'CheckFilter', 'a method called with a dot')

-- A label: created, its text set, its size read.
local label = LabelPelFont:Create('dejavu')
eq(tolua.type(label), 'LabelPelFont', 'a tracked label')
label:SetFontSize(20)
eq(label:SetText('Hi'), true, 'SetText')
eq(label:GetText(), 'Hi', 'GetText')
local size = label:getContentSize()
check(size.width > 10, 'the text is wider than 10 points: ' .. size.width)
eq(size.height, label:getMaxLineHeight(), 'one line high')
check(label:getDescenderHeight() < 0, 'getDescenderHeight')
eq(label:getDelegate(), shared, 'the global delegate stands in')

-- Through the shared delegate the replace handler answers.
shared:registerScriptReplaceString(function(key, value, out)
  asked = key .. '=' .. value
  -- The answer object arrives as its own class.
  out:setString('#<color>FF0000</color>OK')
end)
label:SetText('#<replace>T,2601021705</replace>')
eq(asked, 'T=2601021705', 'the replace handler was asked')
local one = label:getContentSize().width
label:SetText('OK')
eq(label:getContentSize().width, one, 'the answer was laid out without its markup')
label:release()

local made = LabelPelFont:Create(delegate, 'x', 0, 0, false, eng.Size(100, 50), false, 'sans')
check(made ~= nil, 'the full Create')
eq(LabelPelFont:Create('no such font'), nil, 'an unknown font gives nil')
raises(function() made:SetFontSize('big') end, 'SetFontSize', 'a wrong argument')

-- create hands the script the only reference: the script gives it back.
delegate:release()
