/*
 * Checks how ScreenHelper turns an anchor and an offset into a point on a rectangle, a node's box
 * or the visible screen area. y grows upwards, so top has the larger y. Without a usable box or
 * anchor the result is the offset alone. The visible area is cached for the process, so the last
 * test needs that no earlier code has read it with a view set.
 */
#include "support/ScreenHelper.h"
#include <gtest/gtest.h>
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/ReleasePool.h"

namespace {

using SH = ScreenHelper;

void expectPoint(const eng::Point& got, float x, float y, const char* what) {
  EXPECT_FLOAT_EQ(got.x, x) << what;
  EXPECT_FLOAT_EQ(got.y, y) << what;
}

TEST(ScreenHelper, RectangleAnchors) {
  const eng::Rect r(10, 20, 100, 50);
  const eng::Point off(1, -1);
  struct Row {
    int anchor;
    float x, y;
    eng::Point (*single)(const eng::Rect&);
  };
  const Row rows[] = {
      {SH::OrientateLeft, 10, 45, SH::left},          {SH::OrientateRight, 110, 45, SH::right},
      {SH::OrientateTop, 60, 70, SH::top},            {SH::OrientateBottom, 60, 20, SH::bottom},
      {SH::OrientateCenter, 60, 45, SH::center},      {SH::OrientateLeftTop, 10, 70, SH::leftTop},
      {SH::OrientateRightTop, 110, 70, SH::rightTop}, {SH::OrientateLeftBottom, 10, 20, SH::leftBottom},
      {SH::OrientateRightBottom, 110, 20, SH::rightBottom},
  };
  for (const Row& row : rows) {
    std::string what = "anchor " + std::to_string(row.anchor);
    // For the right top this is (10 + 100 + 1, 20 + 50 - 1) = (111, 69); the single-anchor
    // function takes no offset and gives (110, 70).
    expectPoint(SH::GetPoint(r, SH::OrientateType(row.anchor), off), row.x + 1, row.y - 1, what.c_str());
    expectPoint(row.single(r), row.x, row.y, what.c_str());
  }
  for (int outside : {int(SH::OrientateMax), -1, 100})
    expectPoint(SH::GetPoint(r, SH::OrientateType(outside), off), 1, -1, "outside 0-8");
}

TEST(ScreenHelper, NodeBoxInTheNodesOwnCoordinates) {
  eng::Node* node = eng::Node::create();
  node->setPosition(300, 300);  // the node's own box does not move with it
  node->setContentSize(eng::Size(200, 100));
  expectPoint(SH::GetPoint(node, SH::OrientateRightTop, eng::Point(-5, -5)), 195, 95, "right top");
  for (eng::Size empty : {eng::Size(0, 100), eng::Size(100, 0)}) {
    node->setContentSize(empty);
    // OrientateMax is included on purpose, as an anchor out of range. One zero side is enough to
    // drop the box: the centre of 100 x 0 gives x = 7, not 57.
    for (int anchor = 0; anchor <= SH::OrientateMax; ++anchor)
      expectPoint(SH::GetPoint(node, SH::OrientateType(anchor), eng::Point(7, 8)), 7, 8, "empty box");
  }
  eng::ReleasePool::current().drain();
}

// The visible rectangle is read on first use and kept for the process, unless it was 0 by 0;
// one test holds the whole sequence.
TEST(ScreenHelper, VisibleRectangleIsReadOnceItExists) {
  eng::Director* director = eng::Director::shared();
  director->setOpenGLView(nullptr);
  expectPoint(SH::GetPoint(SH::OrientateCenter, eng::Point(10, -5)), 10, -5, "no view yet");
  EXPECT_EQ(SH::viewSize(), eng::Size(0, 0));

  eng::GLView* view = eng::GLView::shared();
  view->setFrameSize(480, 320);
  view->setDesignResolutionSize(480, 320, eng::ResolutionPolicy::ExactFit);
  director->setOpenGLView(view);
  // The earlier 0 by 0 result was not kept, so the view is read now: 480 / 2 + 10 = 250 and 320 /
  // 2 - 5 = 155.
  expectPoint(SH::GetPoint(SH::OrientateCenter, eng::Point(10, -5)), 250, 155, "480 x 320");
  // A null node stands for the visible rectangle, unlike a node with an empty box, which yields
  // the bare offset.
  expectPoint(SH::GetPoint(nullptr, SH::OrientateRightTop, eng::Point(0, 0)), 480, 320, "null node");

  view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::ExactFit);
  EXPECT_EQ(SH::viewSize(), eng::Size(480, 320));  // kept
  // Detaches the view again; the cached 480 x 320 stays for the rest of the process.
  director->setOpenGLView(nullptr);
}

}  // namespace
