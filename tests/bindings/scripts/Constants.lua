-- Constants scripts rely on, beside the full list.
eq(LogicVariant.Double, 11, 'LogicVariant.Double')
eq(LogicVariant.Array, 15, 'LogicVariant.Array')
eq(LogicVariant:createWithInt(1):getType(), LogicVariant.Int, 'LogicVariant.Int')
eq(EM_POS_TYPE_BEGIN, 1000, 'EM_POS_TYPE_BEGIN')
eq(EM_POS_TYPE_EQUIP_BEGIN, 1, 'EM_POS_TYPE_EQUIP_BEGIN')
eq(EM_CHAT_CHANNEL_END, 8, 'EM_CHAT_CHANNEL_END')
eq(EM_CHAT_CHANNEL_SYSTEM, 8, 'EM_CHAT_CHANNEL_SYSTEM')
eq(GamePriority_Map, 1, 'GamePriority_Map')
eq(GamePriority_MapUI, 0, 'GamePriority_MapUI')
eq(GamePriority_MessageTip, -8, 'GamePriority_MessageTip')
eq(CHECKFLAG_ALL, 14, 'CHECKFLAG_ALL')
eq(ScreenHelper.OrientateCenter, 4, 'ScreenHelper.OrientateCenter')
eq(Int, nil, 'a class-table constant is not global')
eq(OrientateCenter, nil, '... nor is an anchor')
for name, value in pairs(_G) do
  if string.find(name, '^StoreType_') then check(value >= 1 and value <= 4, name) end
end
eq(StoreType_AppleStore, 1, 'store types start at 1')
eq(TransactioResult_VerifyFail, 8, 'TransactioResult_VerifyFail')
