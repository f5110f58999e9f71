-- Configuration trees loaded from the bundle: text keys, integer keys, sessions and leaves. A
-- node comes back as its own class; a leaf is read as the string object it is.
local function text(object) return object and object:getCString() end
local tree = CTreeNodeSet:createWithConfigured('config/tree.xml')
check(tree ~= nil, 'createWithConfigured')
eq(tolua.type(tree), 'CTreeNodeSet', 'a tracked tree')
local hero = tree:getSession('hero')
eq(tolua.type(hero), 'CTreeNodeSession', 'getSession by text')
eq(hero:getValue():getCString(), 'Li Bai', 'getValue')
eq(text(hero:getNode('level')), '12', 'getNode by text')
eq(tree:getSession('missing'), nil, 'an absent session')
eq(tree:getSession('top'), nil, 'a leaf is no session')
eq(text(tree:getNode('top')), 'leaf', 'a leaf')
eq(tree:getNode(nil), nil, 'getNode(nil)')
eq(tree:getSession(nil), nil, 'getSession(nil)')

-- A number reaches the integer forms, text the text forms.
check(tree:AddSession('seven'), 'AddSession by text')
check(tree:getSession('seven') ~= nil, 'found by text')
check(tree:AddSession(nil), 'AddSession(nil) adds under the empty key')
local numbered = CTreeNodeSet:createWithConfigured('config/numbers.xml')
eq(text(numbered:getNode(3)), 'three', 'integer keys')
check(numbered:AddSession(9), 'AddSession by number')
check(numbered:getSession(9) ~= nil, 'getSession by number')
eq(numbered:getSession(4), nil, 'no session 4')
numbered:release()
tree:release()

eq(CTreeNodeSet:createWithConfigured('config/absent.xml'), nil, 'an absent file')
eq(CTreeNodeSet:createWithConfigured('config/broken.xml'), nil, 'a broken file')
eq(CTreeNodeSet:createWithConfigured(nil), nil, 'no path')
