// The script callbacks of the building, formation, shop, task, queue, recruitment and account
// messages, recorded like the session's own (GameTestSupport.h).
#pragma once
#include <string>
#include <vector>

namespace gametest {

inline const std::vector<std::string>& generalCallbackNames() {
  static const std::vector<std::string> names = {
      "GSUseEdificeFunRes", "GSUserEdificeLevelUp", "GSFromationInfo", "GSChangeDefaultFromation",
      "GSChangeFromation", "GSUseItemResult", "GSUnEquipResult", "GSGoodsList", "GSBuyShopGoods",
      "GSGoodsInfo", "GSRecvChestItemList", "GSTaskList", "GSGetTaskWard", "GSGetAwardResult",
      "GSUndaimedAwardList", "GSSynAwardList", "GSSynQueueListInfo", "GSClearQueueTime",
      "GSGeneralAttribute", "GSMaskInfo", "GSGeneralWashPointRet", "GSGeneralWashPointSaveRet",
      "GSGeneralWashPointData", "GSSynHeroRecruitList", "GSRecruitHero", "GSUpdateHero",
      "GSDefSoldier", "GSJoinFactionRes", "GSSynAstrologySkill", "GSDeleteGeneralResult",
      "GSSynBuyTokenResult", "GSSynOnlineAwardTime", "GSRrechargeResult",
      "GSRecvZorMemberOpreate", "GSRecvVIPOpreate", "GSRecvSynAppiontInfo",
      "GSRecvAppiontAwardList", "GSRecvAppiontAward", "GSRecvGetAppiontItem",
      "GSRecvInviteBusinessMan",
  };
  return names;
}

// Lua that registers a recorder for each of them on `gl`.
inline std::string registerGeneralCallbacks() {
  std::string code;
  for (const std::string& name : generalCallbackNames())
    code += "gl:RegisterScriptMethod('" + name + "', record('" + name + "'))\n";
  return code;
}

}  // namespace gametest
