#include "photoeditor/PhotoEditViewController.h"

#include "photoeditor/VRNFilterManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "projects/ProjectManager.h"

namespace tintora {

namespace ui = platform::ui;

void PhotoEditViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::black());
    m_gpuImageView = platform::gl::FilterImageView::create();
    m_gpuImageView->accessibilityIdentifier = "gpuImageView";
    root->addSubview(m_gpuImageView);

    // The chain: the project's photo, the identity table of filter 0, the on-screen view.
    m_manager = std::make_unique<PEAllEditManager>();
    if (auto project = ProjectManager::shared().activeProject())
        m_manager->setEditingImage(project->originalImage());
    m_manager->changeLookupImage(VRNFilterManager::sharedInstance().lookUpImageOfFilter(0, 0));
    m_manager->setGpuImageView(m_gpuImageView);
    // Every tool sets its filters from its defaults when the editor makes it; until the
    // lens-blur tool joins the screen, its default (no blur) is set here.
    m_manager->blurFilter->setBlurRadiusInPixels(0);

    auto back = ui::Button::create();
    back->setTitle("Back");
    back->accessibilityIdentifier = "btnBackPressed";
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    back->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<PhotoEditViewController>(weakSelf.lock()))
                self->btnBackPressed();
        },
        ui::ControlEventTouchUpInside);
    m_backButton = back;
    root->addSubview(back);
}

void PhotoEditViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    platform::foundation::dispatch::main().after(0.2, [weakSelf] {
        auto self = std::dynamic_pointer_cast<PhotoEditViewController>(weakSelf.lock());
        if (!self || !self->m_manager) return;
        self->m_manager->applyAllFiltersToEditingImage();
        self->m_applied = true;
        self->m_appliedWidth = self->m_gpuImageView->pixelWidth();
        self->m_appliedHeight = self->m_gpuImageView->pixelHeight();
    });
}

void PhotoEditViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    auto insets = safeAreaInsets();
    m_backButton->setFrame({{12, insets.top + 4}, {64, 36}});
    m_gpuImageView->setFrame(
        {{0, insets.top + 44}, {b.size.width, b.size.height - insets.top - 44 - insets.bottom}});
    applyIfPreviewSizeChanged();
}

void PhotoEditViewController::applyIfPreviewSizeChanged() {
    // The preview renders at the view's pixel size: a new size needs a new frame.
    if (!m_applied || !m_manager) return;
    const int w = m_gpuImageView->pixelWidth(), h = m_gpuImageView->pixelHeight();
    if (w == m_appliedWidth && h == m_appliedHeight) return;
    m_appliedWidth = w;
    m_appliedHeight = h;
    m_manager->applyAllFiltersToEditingImage();
}

void PhotoEditViewController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace tintora
