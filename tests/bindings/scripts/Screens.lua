-- Screens from a bundled description and around a node: name, elements, resources, handlers.
local s = CGameScheme:createScheme('ui/main.json', function() end, function() end)
check(s ~= nil, 'screen from the bundle')
eq(s:getName(), 'Main', 'name')
eq(tolua.type(s:getOwner()), 'CGameScheme', 'owner type')
local title = s:getElement('title')
check(title ~= nil, 'element by name')
if title then
  eq(title:getTag(), 7, 'element tag')
  eq(title:getPosition().x, 470, 'anchored at the bottom-right corner')
end
eq(s:getElement('nothing'), nil, 'unknown element')
eq(CGameScheme:createScheme('ui/missing.json'), nil, 'missing description')
eq(CGameScheme:createScheme('ui/broken.json'), nil, 'description without a name')
s:LoadResource('ui/extra.png', ResourceItem_Texture)
s:LoadResource('ui/odd.png', 42)
s:RegisterScriptMethod('OnKeyBackClicked', function() end)
raises(function() s:RegisterScriptMethod('OnKeyBackClicked', 5) end, "RegisterScriptMethod", 'a handler that is no function')
s:willExitApp()

local wrapped = CGameScheme:createSchemeWhitNode(eng.Node:create(), 'wrap')
eq(wrapped:getName(), 'wrap', 'wrapped name')
eq(wrapped:getChildrenCount(), 1, 'the node is its child')
eq(CGameScheme:createSchemeWhitNode(nil, 'none'), nil, 'no node')
