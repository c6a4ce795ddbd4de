#include "serverprocessing/AiArtVC.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "serverprocessing/AlertManager.h"
#include "serverprocessing/DataDownloader.h"
#include "serverprocessing/ImageProcessingServerModule.h"
#include "ui/CustomAlertManager.h"
#include "ui/ImageEffects.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using namespace platform::ui;
using platform::graphics::FontWeight;

namespace {

ImagePtr aiArtImage(const std::string& name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}

bool aiArtConnected() {
    return vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected();
}

std::shared_ptr<Label> aiArtLabel(const std::string& text, double size, const Color& color) {
    auto l = Label::create(text);
    l->setFont(Font::systemFont(size, FontWeight::Medium));
    l->setTextColor(color);
    l->setTextAlignment(TextAlignment::Center);
    return l;
}

} // namespace

void AiArtVC::registerScene() {
    Storyboard::registerScene(kStoryboardName, kSceneIdentifier, [] { return make<AiArtVC>(); });
}

// Ends the notifier that startReachability began; a screen that never loaded its view has none.
AiArtVC::~AiArtVC() {
    if (reachability) reachability->stopNotifier();
}

// Works only while a shared pointer owns the screen, so it must not be called from the constructor
// or destructor.
std::shared_ptr<AiArtVC> AiArtVC::self() {
    return std::static_pointer_cast<AiArtVC>(shared_from_this());
}

void AiArtVC::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color(0.07, 0.07, 0.09, 1));
    std::weak_ptr<AiArtVC> weak = self();
    // Turns a method into a button handler. The screen owns its buttons, so a strong pointer here
    // would keep both alive for ever.
    auto act = [weak](void (AiArtVC::*fn)()) {
        return [weak, fn](Control&) {
            if (auto s = weak.lock()) (s.get()->*fn)();
        };
    };
    auto iconButton = [&](const std::string& identifier, const std::string& icon, void (AiArtVC::*fn)()) {
        auto b = Button::create();
        b->setImage(aiArtImage(icon));
        b->setImageContentMode(ContentMode::ScaleAspectFit);
        b->accessibilityIdentifier = identifier;
        b->addTarget(act(fn), ControlEventTouchUpInside);
        root->addSubview(b);
        return b;
    };
    m_cross = iconButton("crossBtnPressed", "ee_back", &AiArtVC::crossBtnPressed);
    m_export = iconButton("exportBtnPressed", "ee_save", &AiArtVC::exportBtnPressed);
    m_share = iconButton("shareBtnPressed", "ee_share", &AiArtVC::shareBtnPressed);

    promptLabel = aiArtLabel("", 20, Color::white());
    promptLabel->accessibilityIdentifier = "promptLabel";
    root->addSubview(promptLabel);
    canvasPanelView = make<CanvasPanelView>(Rect());
    canvasPanelView->setBackgroundColor(Color(0.11, 0.11, 0.14, 1));
    canvasPanelView->setCornerRadius(16);
    root->addSubview(canvasPanelView);

    textViewBg = View::create();
    textViewBg->setBackgroundColor(Color(0.15, 0.15, 0.19, 1));
    textViewBg->accessibilityIdentifier = "textViewBg";
    root->addSubview(textViewBg);
    textField = TextView::create();
    textField->accessibilityIdentifier = "textField";
    textField->setBackgroundColor(Color::clear());
    textField->textColor = Color::white();
    textField->font = Font::systemFont(15);
    root->addSubview(textField);
    const Color hint(0.62, 0.62, 0.7, 1);
    placeholderLabel = aiArtLabel("Describe the picture you want", 14, hint);
    firstTextLabel = aiArtLabel("Type what you imagine,", 14, hint);
    secondTextLabel = aiArtLabel("then pick a style and a size.", 14, hint);
    for (auto& l : {placeholderLabel, firstTextLabel, secondTextLabel}) {
        // These labels are added after the text field and lie over it; with interaction off, a tap
        // on a hint still reaches the field.
        l->userInteractionEnabled = false;
        root->addSubview(l);
    }

    styleCV = make<StyleCV>(Rect());
    sizeCV = make<SizeCV>(Rect());
    root->addSubview(styleCV);
    root->addSubview(sizeCV);
    generateArtBtn = Button::create();
    generateArtBtn->accessibilityIdentifier = "reGenerateBtnPressed";
    generateArtBtn->setImageContentMode(ContentMode::ScaleAspectFit);
    generateArtBtn->addTarget(act(&AiArtVC::reGenerateBtnPressed), ControlEventTouchUpInside);
    root->addSubview(generateArtBtn);

    // 1-9 of the screen's loading, in order.
    currentStyle.reset();
    startReachability();
    sharePresenter = SharePresenter::create(shared_from_this());
    // The picker delegates must be set before refreshPickers. If styles are already there, it
    // reports the first selections at once, and these set the style and size of the request.
    styleCV->styleCVDelegate = self();
    sizeCV->sizeCVDelegate = self();
    refreshPickers();
    setupCanvas();
    promptLabel->setText(promptLbl);
    setupTextView();
    canvasPanelView->comingFromAIArt = true;
    // No picture has been made yet, so this starts with export and share dimmed.
    updateSaveButtons();
}

// Stacks the controls upwards from the bottom edge and gives the canvas what is left.
void AiArtVC::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    const Rect b = view()->bounds();
    const auto insets = safeAreaInsets();
    const double w = b.width(), icon = 44, top = insets.top, bottom = b.height() - insets.bottom;
    m_cross->setFrame(Rect(8, top + 2, icon, icon));
    m_share->setFrame(Rect(w - 8 - icon, top + 2, icon, icon));
    m_export->setFrame(Rect(w - 16 - 2 * icon, top + 2, icon, icon));
    promptLabel->setFrame(Rect(60, top + 2, w - 120 - icon, icon));
    const double generateH = 52, pickerH = 36, promptH = 92;
    // With a height of 800 and no insets, the generate button starts at 738, the sizes at 694, the
    // styles at 652 and the prompt box at 552.
    const double generateY = bottom - generateH - 10;
    generateArtBtn->setFrame(Rect(24, generateY, w - 48, generateH));
    sizeCV->setFrame(Rect(0, generateY - pickerH - 8, w, pickerH));
    styleCV->setFrame(Rect(0, generateY - 2 * pickerH - 14, w, pickerH));
    const double promptY = generateY - 2 * pickerH - 22 - promptH;
    textViewBg->setFrame(Rect(16, promptY, w - 32, promptH));
    textViewBg->setCornerRadius(12);
    textField->setFrame(Rect(24, promptY + 4, w - 48, promptH - 8));
    placeholderLabel->setFrame(Rect(24, promptY + 8, w - 48, 22));
    firstTextLabel->setFrame(Rect(24, promptY + promptH / 2 - 22, w - 48, 20));
    secondTextLabel->setFrame(Rect(24, promptY + promptH / 2 + 2, w - 48, 20));
    const double panelY = top + icon + 10;
    // In the same example the panel runs from 54 to 540, a height of 486. On a very short screen
    // the difference could turn negative, so it is held at 0.
    canvasPanelView->setFrame(Rect(16, panelY, w - 32, std::max(0.0, promptY - 12 - panelY)));
    // The clear button exists only during editing and has to follow the prompt box when the layout
    // changes.
    if (cleanBtn)
        cleanBtn->setFrame(Rect(textViewBg->frame().maxX() - 40, textViewBg->frame().maxY() - 40, 22, 22));
}

void AiArtVC::startReachability() {
    reachability = platform::net::Reachability::reachabilityForInternetConnection();
    std::weak_ptr<AiArtVC> weak = self();
    m_reachabilityToken =
        reachability->observeChanges([weak](const platform::net::ReachabilityChange& change) {
            auto s = weak.lock();
            if (!s) return;
            // Only a regained connection has work to do, as the pickers may still be empty. A lost
            // one is just logged, since generateArtwork checks the connection itself.
            if (change.reachable) {
                log::debug("Reachable via WiFi");
                s->refreshPickers();
            } else {
                log::debug("Not reachable");
            }
        });
    // Started after the observer is in place, so that no change goes by unheard.
    reachability->startNotifier();
}

void AiArtVC::refreshPickers() {
    auto& downloader = DataDownloader::shared();
    // Signs up as listener before anything is awaited, so the delivery finds this screen.
    downloader.updateDataProtocol = self();
    if (!downloader.promptSyleModels.empty()) {
        updateData(downloader);
        return;
    }
    // The downloader refreshes its listener on every delivery.
    downloader.waitForDelivery({});
}

// Fills both pickers from the delivered lists. Reporting the selections at the end leads to
// didSelectStyle and didSelectSize, so the stored values match the marked cells.
void AiArtVC::updateData(DataDownloader& downloader) {
    styleCV->setEntries(downloader.promptSyleModels);
    sizeCV->setEntries(downloader.imageSizeModels);
    downloader.updateDataProtocol = self();
    // The first cells are marked: the request uses what they show.
    styleCV->reportSelection();
    sizeCV->reportSelection();
}

void AiArtVC::didSelectStyle(const std::string& style) {
    // "Default" is not sent as a style: an empty currentStyle leaves the request without a preset.
    if (style == "Default")
        currentStyle.reset();
    else
        currentStyle = style;
}

void AiArtVC::didSelectSize(int width, int height) {
    imgWidth = width;
    imgHeight = height;
}

void AiArtVC::setupCanvas() {
    // An image already set is kept. The icon used otherwise is not a result, as m_hasResult stays
    // false.
    if (!canvasImage) canvasImage = aiArtImage("aiArtIcon");
    imageRequestModel = ImageRequestModel::create(canvasImage);
    canvasPanelView->inputOutputPairModel = imageRequestModel;
}

void AiArtVC::setupTextView() {
    textField->setClipsToBounds(true);
    textField->setText(setText.value_or(""));
    textViewBg->setCornerRadius(12);
    textField->delegate = self();
    // The placeholder belongs to editing. Outside it, the two-line hint takes its place, and only
    // while the prompt is empty.
    placeholderLabel->setHidden(true);
    firstTextLabel->setHidden(!textField->text().empty());
    secondTextLabel->setHidden(!textField->text().empty());
    updateGenerateButton();
}

// Runs at set-up and when editing ends; textViewDidChange does not call it, so the button does not
// follow each keystroke.
void AiArtVC::updateGenerateButton() {
    const bool empty = textField->text().empty();
    generateArtBtn->userInteractionEnabled = !empty;
    generateArtBtn->setImage(aiArtImage(empty ? "regenerateBtnBW" : "regenerateBtn"));
}

void AiArtVC::updateSaveButtons() {
    for (auto& b : {m_export, m_share}) {
        b->setEnabled(m_hasResult);
        b->setAlpha(m_hasResult ? 1.0 : 0.35);
    }
}

bool AiArtVC::textViewShouldChangeTextInRange(TextView* tv, TextRange, const std::string& replacement) {
    if (tv != textField.get()) return true;
    // The return key closes the keyboard and its line break is dropped. Only a replacement that is
    // exactly one line break counts, so pasted text containing line breaks goes in unchanged.
    if (replacement == "\n") {
        textField->resignFirstResponder();
        return false;
    }
    return true;
}

void AiArtVC::textViewDidBeginEditing(TextView* tv) {
    if (tv != textField.get()) return;
    tv->returnKeyType = ReturnKeyType::Done;
    firstTextLabel->setHidden(true);
    secondTextLabel->setHidden(true);
    addClearButton();
    tv->returnKeyType = ReturnKeyType::Search;
    std::weak_ptr<AiArtVC> weak = self();
    // Stored so that textViewDidEndEditing can remove it: the screen-wide tap is there only while
    // the prompt is being edited.
    tapGesture = TapGestureRecognizer::create([weak](TapGestureRecognizer& tap) {
        auto s = weak.lock();
        if (!s) return;
        // The screen-wide tap takes the touch from the clear button, so it clears for it.
        if (s->cleanBtn && s->cleanBtn->bounds().contains(tap.locationInView(s->cleanBtn.get()))) {
            s->clearClickedWithSender();
            return;
        }
        s->dismissKeyboard();
    });
    view()->addGestureRecognizer(tapGesture);
}

void AiArtVC::addClearButton() {
    // Takes away an earlier button first, so there is never more than one on screen.
    if (cleanBtn) cleanBtn->removeFromSuperview();
    const Rect bg = textViewBg->frame();
    // A prompt box ending at (374, 644) puts the button at (334, 604); being 22 wide, it keeps 18
    // from both edges.
    cleanBtn = Button::create(ButtonType::Custom, Rect(bg.maxX() - 40, bg.maxY() - 40, 22, 22));
    cleanBtn->setImage(aiArtImage("clearBtn"));
    cleanBtn->accessibilityIdentifier = "clearClickedWithSender";
    std::weak_ptr<AiArtVC> weak = self();
    cleanBtn->addTarget(
        [weak](Control&) {
            if (auto s = weak.lock()) s->clearClickedWithSender();
        },
        ControlEventTouchUpInside);
    view()->addSubview(cleanBtn);
    textViewBg->setBorderWidth(2);
    textViewBg->setBorderColor(Color(0.43, 0.22, 1.0, 1.0));
    placeholderLabel->setHidden(!textField->text().empty());
}

void AiArtVC::textViewDidChange(TextView* tv) {
    if (tv != textField.get()) return;
    placeholderLabel->setHidden(!textField->text().empty());
}

void AiArtVC::clearPrompt() {
    textField->setText("");
    // Set here directly, so the placeholder does not depend on the field reporting a change made
    // by code.
    placeholderLabel->setHidden(false);
}

void AiArtVC::dismissKeyboard() {
    textField->resignFirstResponder();
}

// Takes back what the start of editing put up: the tap recogniser, the clear button, the border
// and the placeholder. A recogniser left behind would go on taking taps meant for the pickers and
// buttons.
void AiArtVC::textViewDidEndEditing(TextView* tv) {
    if (tv != textField.get()) return;
    if (tapGesture) view()->removeGestureRecognizer(tapGesture);
    tapGesture.reset();
    if (cleanBtn) cleanBtn->removeFromSuperview();
    cleanBtn.reset();
    textViewBg->setBorderWidth(0);
    placeholderLabel->setHidden(true);
    firstTextLabel->setHidden(!textField->text().empty());
    secondTextLabel->setHidden(!textField->text().empty());
    updateGenerateButton();
}

// Being offline brings an alert; an empty prompt ends the attempt silently.
void AiArtVC::generateArtwork() {
    if (!aiArtConnected()) {
        CustomAlertManager::showNoInternetConnectionAlert();
        return;
    }
    if (textField->text().empty()) return;
    requestArtwork();
}

void AiArtVC::requestArtwork() {
    if (!aiArtConnected()) {
        CustomAlertManager::showNoInternetConnectionAlert();
        return;
    }
    if (textField->text().empty()) return;
    // Keeps the prompt as it is at this moment; sendArtworkRequest reads it from here, not from
    // the field.
    setText = textField->text();
    sendArtworkRequest();
}

void AiArtVC::sendArtworkRequest() {
    // The status stays up until handleArtworkResponse takes it down.
    ProgressHUD::showStatus(kWaitText, false);
    std::weak_ptr<AiArtVC> weak = self();
    const std::string prompt = setText.value_or("");
    // Copies, so that choosing another style or size during the wait changes neither this request
    // nor the limits its answer is read with.
    const int width = imgWidth, height = imgHeight;
    const auto style = currentStyle;
    // Sending waits for the next turn of the main queue, which lets this call finish and the
    // status appear first.
    dispatch::main().async([weak, prompt, width, height, style] {
        AIArtAPICaller::shared().generateImage(
            prompt, width, height, style, [weak, width, height](const AIArtAPICaller::Answer& answer) {
                // Reading the JSON and decoding the picture take long enough to freeze the
                // screen: they run on the pool, the screen hears of them on the main queue.
                dispatch::global().async([weak, answer, width, height] {
                    auto reading = readArtworkAnswer(answer, width, height);
                    dispatch::main().async([weak, answer, reading = std::move(reading)] {
                        if (auto s = weak.lock()) s->handleArtworkResponse(answer, reading);
                    });
                });
            });
    });
}

// Runs on the pool, so it touches no view and hands everything back in the result. No object means
// there was no body or no JSON dictionary; an object without an image means a refusal or an
// unusable picture, the latter with its reason in imageError.
AiArtVC::ArtworkReading AiArtVC::readArtworkAnswer(const AIArtAPICaller::Answer& answer, int width,
                                                   int height) {
    ArtworkReading reading;
    if (!answer.body) return reading;
    std::string error;
    auto json = platform::foundation::Json::parse(std::string_view(*answer.body), &error);
    if (!json) log::debug("apierror: " + error);
    const auto* object = json ? json->asDictionary() : nullptr;
    if (!object) return reading;
    reading.object = std::move(*object);
    auto artifacts = reading.object->find("artifacts");
    // Without "artifacts" the answer is a refusal, and handleArtworkResponse looks for its
    // message.
    if (artifacts == reading.object->end()) return reading;
    const auto* list = artifacts->second.asArray();
    // Expects a list whose first entry is a dictionary with text under "base64". An empty list,
    // another type or a missing key leaves a null pointer, and all of them end in the one error
    // below.
    const auto* first = list && !list->empty() ? list->front().asDictionary() : nullptr;
    const std::string* base64 = nullptr;
    if (first)
        if (auto it = first->find("base64"); it != first->end()) base64 = it->second.asString();
    auto bytes = base64 ? platform::foundation::Base64::decode(*base64) : std::nullopt;
    if (!bytes) {
        reading.imageError = "the answer holds no picture";
        return reading;
    }
    // The limit follows the longer side asked for: a request of 512 by 768 is judged by 768.
    const int side = ImageProcessingServerModule::answerSideLimit(std::max(width, height));
    auto decoded = ImageProcessingServerModule::decodeAnswer(*bytes, side);
    reading.image = decoded.image;
    reading.imageError = decoded.error;
    return reading;
}

// Sorts the outcome from the least to the most complete: no key, no body, no JSON object, picture,
// known refusal, anything else.
void AiArtVC::handleArtworkResponse(const AIArtAPICaller::Answer& answer, const ArtworkReading& reading) {
    ProgressHUD::dismissStatus();
    // Has to come before the body check, because an answer without a key has no body either and
    // would be shown as a server error.
    if (answer.notConfigured) {
        showEditingAlert(kNotConfiguredTitle, kNotConfiguredMessage, kNotConfiguredDetail);
        return;
    }
    if (!answer.body) {
        showError(answer.error ? ResponseDetail::fromNetError(*answer.error, aiArtConnected())
                               : ResponseDetail{});
        return;
    }
    // Kept for the cases below that have nothing better to tell. A 404 with a plain text body
    // reports its status, while a 200 with the same body reports that there was no image.
    const ResponseDetail statusDetail = answer.statusCode >= 400
                                            ? ResponseDetail{ResponseCause::HTTPStatus, answer.statusCode}
                                            : ResponseDetail{};
    const auto& object = reading.object;
    if (!object) {
        showError(statusDetail.cause != ResponseCause::None ? statusDetail
                                                            : ResponseDetail{ResponseCause::NoImage});
        return;
    }
    // Once "artifacts" is there, the picture alone decides and the status is not consulted.
    if (object->find("artifacts") != object->end()) {
        if (!reading.image) {
            log::info("Text to image: no picture was made of the answer: " + reading.imageError);
            showError({ResponseCause::NoImage});
            return;
        }
        canvasImage = reading.image;
        m_hasResult = true;
        updateSaveButtons();
        showResult();
        promptLabel->setText("AI Art");
        return;
    }
    if (auto message = object->find("message"); message != object->end() && message->second.asString() &&
                                                *message->second.asString() == kInvalidPrompts) {
        AlertManager::showKeywordPolicyAlert(*this);
        return;
    }
    // With a status below 400 the detail is empty, and showError falls back on its general
    // wording.
    showError(statusDetail);
}

void AiArtVC::showResult() {
    // Walks over a copy, because each removal changes the panel's own list of subviews.
    for (auto subview : std::vector<ViewPtr>(canvasPanelView->subviews()))
        subview->removeFromSuperview();
    if (!canvasImage) return;
    imageRequestModel = ImageRequestModel::create(canvasImage);
    canvasPanelView->inputOutputPairModel = imageRequestModel;
    // The old scroll view is dropped before a new one is set up. Zoom and centring come last, as
    // they need its bounds and the canvas at the new picture's size.
    canvasPanelView->scrollView.reset();
    canvasPanelView->setupScrollView();
    canvasPanelView->setupCanvasView(canvasImage->size());
    canvasPanelView->updateZoomScale(false, canvasPanelView->scrollView->bounds().size);
    canvasPanelView->centerContent();
    canvasPanelView->isInitialized = true;
}

void AiArtVC::showError(const ResponseDetail& detail) {
    // The connection is tested again at this moment and outranks the reported cause: a status 500
    // shown while offline reads as a network error.
    if (!aiArtConnected() || detail.cause == ResponseCause::Offline)
        showEditingAlert("Network Error!", "Check your internet connection", "and try again later.");
    else if (detail.cause == ResponseCause::None)
        showEditingAlert("Server Error!", "Something went wrong", "and try again later.");
    else
        showEditingAlert("Server Error!", detail.message(), "Please try again later.");
    ProgressHUD::dismissStatus();
}

void AiArtVC::showEditingAlert(const std::string& title, const std::string& message,
                               const std::string& detail) {
    // Only the newest panel stays: an older one would be left without a screen to answer it.
    if (alertView) alertView->removeFromSuperview();
    alertView = EditingAlert::create(view()->frame(), title, message, detail);
    view()->addSubview(alertView);
    alertView->errorAlertDelegate = self();
}

void AiArtVC::dismissAlert() {
    if (alertView) alertView->removeFromSuperview();
    alertView.reset();
}

// Starts over through generateArtwork, so the connection is checked again and the prompt is taken
// from the field as it reads now.
void AiArtVC::tryAgain() {
    dismissAlert();
    generateArtwork();
}

void AiArtVC::saveImage(TNShareType type) {
    // canvasImage alone is not enough, since it may hold the icon from setupCanvas.
    if (!m_hasResult || !canvasImage || !sharePresenter) return;
    sharePresenter->saveImage(canvasImage, type);
}

void AiArtVC::crossBtnPressed() {
    std::weak_ptr<AiArtVC> weak = self();
    AlertManager::showDiscardEditsAlert(*this, [weak](bool discard) {
        if (!discard) return;
        if (auto s = weak.lock()) {
            // Inside a navigation controller, that controller is what gets dismissed, so the whole
            // stack closes and not just this screen.
            auto presented = s->navigationController() ? s->navigationController()->shared_from_this() : s;
            std::static_pointer_cast<ViewController>(presented)->dismissViewController(true);
        }
    });
}

} // namespace tintora
