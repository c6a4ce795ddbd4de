// The recolour panel never covers the photo being painted: the photo slides up with the
// panel and back down when the panel goes, and touches still land on the same photo point.

#include "EditorFixture.h"

#include <cstring>

namespace sctest {
namespace {

using EditorPanelLayout = EditorFixture;

TEST_F(EditorPanelLayout, PhotoStaysAboveTheRecolourPanel) {
    openEditor(subjectMask());
    if (HasFatalFailure() || IsSkipped()) return;
    auto canvasInWindow = [this] {
        return editor->canvasView->superview()->convertRectTo(editor->canvasView->frame(), nullptr);
    };
    const auto resting = canvasInWindow();
    editor->reColor(editor->reColorButton.get());
    harness->advance(0.5);
    const auto panelTop = editor->recolorPanelContainerParent->superview()
                              ->convertRectTo(editor->recolorPanelContainerParent->frame(), nullptr)
                              .minY();
    const auto lifted = canvasInWindow();
    EXPECT_LE(lifted.maxY(), panelTop);
    EXPECT_LT(lifted.minY(), resting.minY());
    // A photo point maps to the same canvas point while lifted.
    const Point p{100, 75};
    const auto back = editor->canvasView->convertPointFrom(onScreen(p), nullptr);
    EXPECT_NEAR(back.x, p.x, 1e-6);
    EXPECT_NEAR(back.y, p.y, 1e-6);

    // A stroke while lifted still reaches the canvas under the finger.
    const auto before = capture();
    stroke({20, 20}, {60, 20}, 16);
    const auto after = capture();
    int changed = 0;
    for (int x = 30; x <= 50; x += 10)
        changed += std::memcmp(before->pixelAt(x, 20), after->pixelAt(x, 20), 3) != 0;
    EXPECT_EQ(changed, 3);

    editor->grayAction(editor->grayButton.get());
    harness->advance(0.5);
    EXPECT_EQ(canvasInWindow(), resting);
}

} // namespace
} // namespace sctest
