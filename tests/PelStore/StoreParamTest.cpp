// The store's parameter set: texts by key and the numbers read from them as C reads them.
#include <gtest/gtest.h>
#include <memory>
#include "PelStore/StoreParam.h"

namespace {

TEST(StoreParam, TextsAndNumbers) {
  std::unique_ptr<StoreParam> p(StoreParam::create());
  EXPECT_EQ(p->GetParam("GatewayUrl"), nullptr);
  EXPECT_EQ(p->GetParamInt("StoreType"), 0);
  EXPECT_EQ(p->GetParamDouble("StoreType"), 0);
  p->AddParam("GatewayUrl", "http://a");
  p->AddParam("GatewayUrl", "http://b");
  EXPECT_STREQ(p->GetParam("GatewayUrl"), "http://b");
  p->AddParamInt("StoreType", 5);
  EXPECT_STREQ(p->GetParam("StoreType"), "5");
  p->AddParamDouble("Price", 6);
  EXPECT_STREQ(p->GetParam("Price"), "6.000000");
  p->AddParam("Mixed", "12abc");
  EXPECT_EQ(p->GetParamInt("Mixed"), 12);
  EXPECT_EQ(p->GetParamDouble("Mixed"), 12);
  p->AddParamDouble("Huge", 1e308);
  EXPECT_EQ(p->GetParamDouble("Huge"), 1e308);
}

}  // namespace
