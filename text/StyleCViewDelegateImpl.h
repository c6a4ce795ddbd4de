#pragma once
// The delegate of one text container on the photo editor's canvas: a tap selects the
// item, switches the editor to its text panel and enables the panel's tools, a double tap
// opens the keyboard, a delete removes the item from the store and the project and selects
// the next one, and a finished move updates its model.

#include "ui/ResizeableContainerViewDelegate.h"

#include <memory>
#include <string>

namespace tintora {

class StyleInfoModel;
class TextPanelView;

// What a text container needs of the screen that hosts it.
class StyleEditorHost {
public:
    virtual ~StyleEditorHost() = default;
    virtual void selectedEditingTool(const std::string& title) = 0;
    // Marks the tool bar's item of that title selected (without running the tool).
    virtual void selectToolBarItemOfTitle(const std::string& title) = 0;
    virtual std::shared_ptr<TextPanelView> getTextPanel() const = 0;
    // Whether the panel area shows the text panel now.
    virtual bool isTextPanelActive() const = 0;
    virtual void setTextPanelProperties() = 0;
    virtual void btnKeyboardPressedOnStylePanel() = 0;
    virtual void enableCanvasScrolling(bool enable) = 0;
    virtual void cancelGestureRecognizers() = 0;
    // The item left the canvas: the host drops it from its project.
    virtual void styleRemoved(const std::shared_ptr<StyleInfoModel>& model) = 0;
};

class StyleCViewDelegateImpl : public ResizeableContainerViewDelegate {
public:
    static std::shared_ptr<StyleCViewDelegateImpl>
    initWithViewController(const std::shared_ptr<StyleEditorHost>& host);
    void startEditingResizeableContainerView() override;
    void singleTapOnResizeableContainer(ResizeableContainerView& container) override;
    void doubleTapOnResizeableContainer(ResizeableContainerView& container) override;
    void removeResizeableContainer(ResizeableContainerView& container) override;
    void updateAffinityOfResizeableContainerView(ResizeableContainerView& container) override;

private:
    void enableTools(bool enable) const;
    std::weak_ptr<StyleEditorHost> m_host;
};

} // namespace tintora
