-- Every bound class of the package: a table whose metatable is its script base (the common
-- class table when it has none), with no constructor or destructor of its own. Classes whose
-- native code has not landed are absent, but a present class always has its base.
local common = getmetatable(eng.Object)
local classes = {
  -- name, script base (nil: none), must be present
  {'LabelPelFont', 'eng.Sprite'}, {'PelFontDelegate', 'eng.Object'}, {'PelFontAgent'},
  {'LabelPelBFont', 'eng.Sprite'}, {'PelBFontManager'},
  {'CGameManager', 'eng.Object'}, {'CRandom', nil, true}, {'CMessageBox'},
  {'LogicVariant', 'eng.Object', true}, {'CLogicHandler', 'eng.Object', true},
  {'CNetworkLogic', 'CLogicHandler', true}, {'CLoginLogic', 'CNetworkLogic', true},
  {'CGameLogic', 'CNetworkLogic', true}, {'CGameUserConfig'},
  {'CListViewCell', 'eng.Node'}, {'CListView', 'eng.ScrollView'}, {'CProgressBar', 'eng.Node'},
  {'CTextDelegate', 'PelFontDelegate'}, {'CGUILayer', 'eng.Layer'}, {'CZorControl', 'CGUILayer'},
  {'CZorButton', 'CZorControl'}, {'CZorWindow', 'CZorControl'}, {'CGameScheme', 'CZorWindow'},
  {'CZorTouchMask', 'CZorControl'}, {'CMapTile', 'eng.Node'}, {'CMapObject', 'eng.Node'},
  {'CMapScene', 'eng.Scene'}, {'CMapBase', 'CZorControl'},
  {'CTreeNodeSession', 'eng.Object', true}, {'CTreeNodeSet', 'CTreeNodeSession', true},
  {'CZorComboBox', 'CZorControl'}, {'CZorTabBar', 'CZorControl'}, {'CZorStackedView', 'CZorControl'},
  {'CZorPicker', 'CZorControl'}, {'CZorDragEvent', 'eng.Object'}, {'CZorDragControl', 'CZorControl'},
  {'CZorDragManager', 'eng.Object'}, {'CZorMenu', 'CZorWindow'}, {'CZorAnimateGroup', 'eng.Sprite'},
  {'CZorSlider', 'CZorControl'}, {'CZorSwitch', 'CZorControl'}, {'ZorTimer', 'CZorControl'},
  {'ScreenHelper', nil, true}, {'StringCheck', nil, true}, {'VisibleRect', nil, true},
  {'OperationPlatform'}, {'ZorAlert'}, {'Zor2DAudioController'}, {'ZorNotificationCenter'},
  {'ZorSpriteBatch', 'CZorControl'}, {'CHttpTextHelp', 'CZorControl'}, {'ZorSpriteJoint', 'CZorControl'},
  {'StoreParam'}, {'StoreManager'},
  {'CSqliteRecordSet', nil, true}, {'CSqliteDatabase', nil, true}, {'CLuaHelperInterface', nil, true},
  {'XMLNode', nil, true}, {'XMLDocument', 'XMLNode', true}, {'XMLElement', 'XMLNode', true},
}
eq(#classes, 60, 'classes listed')

local function lookup(path)
  local t = _G
  for part in string.gmatch(path, '[^.]+') do
    if type(t) ~= 'table' then return nil end
    t = rawget(t, part)
  end
  return t
end

for _, c in ipairs(classes) do
  local name, basePath, required = c[1], c[2], c[3]
  local class = rawget(_G, name)
  if required then check(class ~= nil, name .. ' is bound') end
  if class ~= nil then
    eq(type(class), 'table', name .. ' is a table')
    local base = basePath and lookup(basePath) or common
    check(base ~= nil, name .. ': its base ' .. tostring(basePath) .. ' is bound')
    check(getmetatable(class) == base, name .. ': the metatable is ' .. tostring(basePath))
    for _, entry in ipairs({'new', 'new_local', 'delete'}) do
      eq(rawget(class, entry), nil, name .. '.' .. entry)
    end
  end
end

-- The global functions.
eq(type(createXMLDocument), 'function', 'createXMLDocument')
eq(type(LoadXMLDocumentHelp), 'function', 'LoadXMLDocumentHelp')

-- An object passes the check of every script ancestor, and of nothing else.
local logic = CGameLogic:create()
check(logic ~= nil, 'a game logic object')
eq(logic:getType(), Login_Game, 'a game logic object is called as a logic handler')
eq(logic:IsValid(), false, '... and as a network logic')
raises(function() LogicVariant.getInt(logic) end, "'LogicVariant' expected", 'not a variant')
logic:release()
