-- Screens run from a script: one by name from the bundle, the next through a transition; the
-- replace-scene function hears every game scene that enters; a message box goes onto the
-- current scene. The checks end after a few frames.
local done = finish
finish = function() end

local manager = CGameManager:shread()
eq(manager:getCurrRunNode(), nil, 'no scene before the first screen')
eq(CMessageBox:Create('hello', nil), false, 'no message box without a scene')
local entered = 0
manager:setReplaceSceneHandle(function() entered = entered + 1 end)
manager:runScheme('ui/main.json')
local first = manager:getCurrRunNode()
check(first ~= nil, 'the screen runs as a scene')
manager:runScheme('ui/missing.json')
eq(manager:getCurrRunNode(), first, 'a missing description changes nothing')
raises(function() manager:runSchemeTransition('ui/main.json', GameSceneTransition_FadeUp) end,
       'runSchemeTransition', 'a transition needs a screen object')

check(PelFontAgent:shared():InstallFont('msyh', 'font/dejavu.ttf'), 'message box font')
local frame = 0
local second
local answered = {}
eng.Director:shared():getScheduler():scheduleScriptFunc(function()
  frame = frame + 1
  if frame == 2 then  -- a frame ticks before it switches scenes
    eq(entered, 1, 'the first scene entered')
    eq(first:getChildrenCount(), 1, 'the scene holds the screen')
    second = CGameScheme:createSchemeWhitNode(eng.Node:create(), 'second')
    manager:runSchemeTransition(second, GameSceneTransition_FadeUp)
    check(manager:getCurrRunNode() ~= first, 'the new scene is current at once')
    manager:runSchemeTransition(second, GameSceneTransition_Forward)
    manager:runScheme(second)
  elseif frame == 4 then
    eq(entered, 2, 'the scene behind the transition entered, once')
    check(CMessageBox:Create('hello', 'OK', function(ok) answered[#answered + 1] = ok end), 'message box shown')
    eq(manager:getCurrRunNode():getChildrenCount(), 2, 'the box is on the current scene')
    done()
  end
end, 0, false)
