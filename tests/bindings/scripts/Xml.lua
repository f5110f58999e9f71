-- XML documents built, read, changed and saved from a script; the members that would crash on
-- nil or on a node of the wrong place refuse instead.
local doc = createXMLDocument()
eq(tolua.type(doc), 'XMLDocument', 'createXMLDocument')
eq(doc:RootElement(), nil, 'a new document is empty')
check(LoadXMLDocumentHelp('config/items.xml', doc), 'LoadXMLDocumentHelp')
eq(LoadXMLDocumentHelp('config/absent.xml', createXMLDocument()), false, 'an absent resource')
eq(LoadXMLDocumentHelp('config/items.xml', nil), false, 'no document')
eq(LoadXMLDocumentHelp(nil, createXMLDocument()), false, 'no path')

local root = doc:RootElement()
eq(root:Name(), 'items', 'RootElement')
local first = root:FirstChildElement()
eq(first:Attribute('name'), 'sword', 'FirstChildElement')
eq(first:Attribute('name', 'sword'), 'sword', 'Attribute with the value it must have')
eq(first:Attribute('name', 'axe'), nil, '... and a different value')
eq(first:IntAttribute('price'), 120, 'IntAttribute')
eq(first:UnsignedAttribute('price'), 120, 'UnsignedAttribute')
eq(first:DoubleAttribute('weight'), 2.25, 'DoubleAttribute')
eq(first:FloatAttribute('weight'), 2.25, 'FloatAttribute')
eq(first:BoolAttribute('rare'), true, 'BoolAttribute')
eq(first:NextSiblingElement():Attribute('name'), 'shield', 'NextSiblingElement')
eq(root:FirstChildElement('note'):FirstChild() ~= nil, true, 'FirstChild of text')
eq(first:NextSiblingElement('none'), nil, 'no such sibling')

-- SetAttribute: a number goes through the double form, a boolean through the boolean form.
first:SetAttribute('n', 3)
first:SetAttribute('s', '3')
first:SetAttribute('b', true)
first:SetAttribute('t', 'text')
eq(first:Attribute('n'), '3', 'double form')
eq(first:Attribute('b'), 'true', 'boolean form')
eq(first:Attribute('t'), 'text', 'text form')

-- SetName always copies the name: the script's string may be gone after the call.
do
  local name = string.rep('w', 3) .. 'eapon'
  first:SetName(name, true)
end
collectgarbage()
collectgarbage()
eq(first:Name(), 'wwweapon', 'SetName copies')

-- Building: new nodes come from another document's tree here, so they stay outside this one.
local other = createXMLDocument()
check(LoadXMLDocumentHelp('config/items.xml', other), 'a second document')
local foreign = other:RootElement()
eq(root:InsertEndChild(foreign), nil, 'a node of another document')
eq(root:InsertEndChild(root), nil, 'a node into itself')
eq(first:InsertEndChild(root), nil, 'an ancestor into its descendant')
eq(root:InsertEndChild(doc), nil, 'the document into its own tree')
eq(root:InsertEndChild(nil), nil, 'InsertEndChild(nil)')
eq(root:LinkEndChild(nil), nil, 'LinkEndChild(nil)')
eq(root:InsertFirstChild(nil), nil, 'InsertFirstChild(nil)')
eq(root:InsertAfterChild(nil, first), nil, 'InsertAfterChild(nil, ...)')
eq(root:InsertAfterChild(first, nil), nil, 'InsertAfterChild(..., nil)')
local shield = first:NextSiblingElement()
eq(root:InsertAfterChild(shield, first), first, 'InsertAfterChild moves a child')
eq(root:FirstChildElement():Attribute('name'), 'shield', '... after the other')
eq(root:InsertFirstChild(first), first, 'InsertFirstChild')
eq(root:LinkEndChild(first), first, 'LinkEndChild')
eq(root:InsertEndChild(first), first, 'InsertEndChild')
eq(root:FirstChildElement():Attribute('name'), 'shield', 'moved to the end')

root:DeleteChild(nil)
root:DeleteChild(foreign)
first:DeleteChild(shield) -- not its child
eq(root:FirstChildElement():Attribute('name'), 'shield', 'DeleteChild of a node elsewhere does nothing')
root:DeleteChild(shield)
eq(root:FirstChildElement('item'), nil, 'DeleteChild')
eq(root:FirstChildElement('wwweapon'), first, 'the other child stays')

-- nil names read as absent and change nothing.
eq(first:Attribute(nil), nil, 'Attribute(nil)')
eq(first:IntAttribute(nil), 0, 'IntAttribute(nil)')
eq(first:BoolAttribute(nil), false, 'BoolAttribute(nil)')
first:SetAttribute(nil, 'x')
first:SetAttribute('x', nil) -- the boolean form: false
first:SetName(nil)
eq(first:Name(), 'wwweapon', 'SetName(nil)')
eq(first:Attribute('x'), 'false', 'an explicit nil value is the boolean false')

-- Saving and loading files.
local path = DIR .. 'saved.xml'
eq(doc:SaveFile(path), 0, 'SaveFile')
local text = io.open(path):read('*a')
check(string.find(text, '\n'), 'not compact by default')
eq(doc:SaveFile(path, true), 0, 'SaveFile compact')
check(not string.find(io.open(path):read('*a'), '\n  <'), 'compact')
local copy = createXMLDocument()
eq(copy:LoadFile(path), 0, 'LoadFile')
eq(copy:RootElement():FirstChildElement('wwweapon'):Attribute('n'), '3', 'the saved attribute')
check(copy:LoadFile(DIR .. 'absent.xml') ~= 0, 'LoadFile of an absent file')
check(copy:LoadFile(nil) ~= 0, 'LoadFile(nil)')
check(copy:SaveFile(nil) ~= 0, 'SaveFile(nil)')

root:DeleteChildren()
eq(root:FirstChild(), nil, 'DeleteChildren')
