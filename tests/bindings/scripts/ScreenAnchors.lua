-- Screen anchors, the visible rectangle and text checks.
local SH = ScreenHelper
local function xy(p) return p.x .. ',' .. p.y end

local rect = eng.Rect(10, 10, 20, 40)
local node = eng.Node:create()
node:setContentSize(eng.Size(100, 50))
local empty = eng.Node:create()
local offset = eng.Point(1, 2)
local screen = VisibleRect:getVisibleRect()
local cases = {
  -- arguments, expected point
  {{node, SH.OrientateRightTop, offset}, '101,52'},
  {{rect, SH.OrientateCenter, offset}, '21,32'},
  {{SH.OrientateLeftBottom, offset}, (screen.origin.x + 1) .. ',' .. (screen.origin.y + 2)},
  {{node, SH.OrientateTop}, '50,50'},
  {{rect, SH.OrientateLeft}, '10,30'},
  {{SH.OrientateCenter}, xy(VisibleRect:center())},
  {{nil, SH.OrientateCenter}, xy(VisibleRect:center())}, -- the node form with a null node
  {{empty, SH.OrientateCenter, offset}, '1,2'},          -- an empty box gives the offset alone
  {{rect, 42, offset}, '1,2'},                           -- so does an unknown anchor
  {{rect, SH.OrientateMax}, '0,0'},
}
for i, c in ipairs(cases) do
  local ok, p = pcall(SH.GetPoint, SH, unpack(c[1], 1, table.maxn(c[1])))
  check(ok, 'GetPoint case ' .. i .. ': ' .. tostring(p))
  if ok then eq(xy(p), c[2], 'GetPoint case ' .. i) end
end
raises(function() SH:GetPoint() end, "error in function 'GetPoint'", 'no anchor')
raises(function() SH:GetPoint('left') end, "error in function 'GetPoint'", 'an anchor that is no number')

local anchors = {
  left = '10,30', right = '30,30', top = '20,50', bottom = '20,10', center = '20,30',
  leftTop = '10,50', rightTop = '30,50', leftBottom = '10,10', rightBottom = '30,10',
}
for name, expected in pairs(anchors) do
  eq(xy(SH[name](SH, rect)), expected, 'ScreenHelper.' .. name)
  eq(xy(VisibleRect[name](VisibleRect)), xy(SH[name](SH, screen)), 'VisibleRect.' .. name)
end
local view = SH:viewSize()
eq(view.width .. 'x' .. view.height, screen.size.width .. 'x' .. screen.size.height, 'viewSize')

-- Text checks: one allowed script, spaces and digits only when allowed.
local texts = {
  {'Hello', CHECKFLAG_BAISC_LATIN, 0, true},
  {'Hello world', CHECKFLAG_BAISC_LATIN, 0, false},
  {'Hello world', CHECKFLAG_BAISC_LATIN, EXCLUDE_SPACE, true},
  {'abc123', CHECKFLAG_ALL, EXCLUDE_NUMBERIC, true},
  {'Привет', CHECKFLAG_CYRILLIC, 0, true},
  {'Привет', CHECKFLAG_BAISC_LATIN, 0, false},
  {'张三 1', CHECKFLAG_EAST_ASIA, EXCLUDE_SPACEORNUMBERIC, true},
  {'\255\254', CHECKFLAG_ALL, EXCLUDE_SPACEORNUMBERIC, false},
}
for _, t in ipairs(texts) do
  eq(StringCheck:IsValidString(t[1], t[2], t[3]), t[4], 'IsValidString ' .. t[1])
end
