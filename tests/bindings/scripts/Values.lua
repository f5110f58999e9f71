-- Points, sizes, rectangles and colours: every value a script holds is its own copy, freed by
-- the collector through the allocator that made it.
local node = eng.Node:create()
node:setPosition(eng.Point(3, 4))
node:setContentSize(eng.Size(30, 40))
local position, size = node:getPosition(), node:getContentSize()
node:setPosition(7, 8)
node:setContentSize(eng.Size(1, 1))
collectgarbage()
eq(position.x + position.y, 7, 'a result is a copy, not a view of the node')
eq(size.width, 30, 'size copy')
eq(node:getPosition().x, 7, 'setPosition(x, y)')

local rect = eng.Rect(1, 2, 3, 4)
local origin = rect.origin
rect.origin.x = 99 -- changes a copy only
eq(rect.origin.x, 1, 'a field that is a value reads as a copy')
rect = nil
collectgarbage()
eq(origin.x + origin.y, 3, 'the copy outlives the rectangle')

-- Many copies made and collected: each goes back to the allocator facade.
for i = 1, 2000 do
  local r = eng.Rect(i, i, 1, 1)
  local c = r:center()
  local p = eng.Point:new(i, i) -- new is collected too
  check(c.x == i + 0.5 and p.y == i, 'copy ' .. i)
end
collectgarbage()
collectgarbage()

-- Rectangle additions.
local box = eng.Rect(0, 0, 10, 10)
box:superimposed(eng.Rect(5, -5, 10, 10))
check(box:equals(eng.Rect(0, -5, 15, 15)), 'superimposed grows the rectangle')
local c = box:center()
eq(c.x .. ',' .. c.y, '7.5,2.5', 'center')
check(box:containsPoint(eng.Point(15, 10)), 'edges belong to the rectangle')

-- Node and layer additions.
local parent, child = eng.Node:create(), eng.Node:create()
parent:setPosition(10, 20)
child:setPosition(1, 2)
child:setContentSize(eng.Size(4, 6))
parent:addChild(child)
local world = child:getPositionToWorld()
eq(world.x .. ',' .. world.y, '11,22', 'getPositionToWorld')
check(child:getBoundingBoxToWorld():equals(eng.Rect(11, 22, 4, 6)), 'getBoundingBoxToWorld')
eq(child:isClippingToBounds(), false, 'clipping off by default')
child:setClippingToBounds(true)
eq(child:isClippingToBounds(), true, 'setClippingToBounds')
local layer = eng.Layer:create()
layer:setTouchSwallows(false)
eq(layer:getTochSwallows(), false, 'setTouchSwallows')

-- Engine classes as the bound classes see them: objects are tracked under their own type.
local sprite = eng.Sprite:create()
eq(tolua.type(sprite), 'eng::Sprite', 'a sprite')
check(getmetatable(eng.Sprite) == eng.Node and getmetatable(eng.Layer) == eng.Node, 'engine bases')
check(getmetatable(eng.Scene) == eng.Node and getmetatable(eng.LayerColor) == eng.Layer, '... of scenes and colour layers')
eq(eng.Sprite:createWithSpriteFrameName(nil), nil, 'no frame of that name')

-- Colours convert their numbers like every byte parameter.
local colour = eng.Color3B(300, -1, 2.7)
eq(colour.r .. ',' .. colour.g .. ',' .. colour.b, '44,255,2', 'byte conversions')
colour.g = 2^32 + 7
eq(colour.g, 7, 'a byte field converts the same way')
local coloured = eng.LayerColor:create(eng.Color4B(1, 2, 3, 4))
local got = coloured:getColor()
coloured:setColor(eng.Color3B(9, 9, 9))
eq(got.r .. ',' .. got.g .. ',' .. got.b, '1,2,3', 'a colour result is a copy')
eq(coloured:getOpacity(), 4, 'opacity')

-- A value parameter is not nil and of its own type.
raises(function() node:setPosition(nil) end, "argument #2 is 'nil'; 'value' expected", 'nil value')
raises(function() node:setPosition(eng.Size(1, 2)) end, "'eng::Point' expected", 'wrong value type')
raises(function() eng.Rect(1, 2, 3) end, "error in function 'new'", 'too few numbers')
