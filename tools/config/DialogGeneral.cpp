// The general tab: window and full-screen settings, the read-text colour and
// font, the log and memory switches, all kept in "config.ini".
#include <QColorDialog>
#include <QFileInfo>

#include <array>

#include "Dialog.h"
#include "DialogUi.h"
#include "IniFile.h"
#include "core/StringUtil.h"
#include "platform/Encoding.h"
#include "platform/font/FontCatalog.h"

namespace config {
namespace {

// Presets for the window size. buildWindowSizes offers one only if some display mode is at least
// as wide and as high.
constexpr std::array<WindowSize, 4> kWindowSizeCandidates = {{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};
// The game's logical screen: no smaller window or full-screen mode is offered.
constexpr int kMinWidth = 1280;
constexpr int kMinHeight = 720;
constexpr const char* kDefaultFontFile = "msgothic.ttc";
constexpr const char* kDefaultReadColor = "0xff888888";
const QColor kDefaultReadColorRgb(170, 170, 170);

// The numbers are those stored under "windowMode". Unchanged is accepted when reading and leaves
// the radio buttons alone; saveConfig writes just the other two.
enum class WindowModeValue { FullScreen = 0, Window = 1, Unchanged = 2 };

int checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// Decimal text as the settings hold it; 0 for anything else.
int decimalOf(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

// Moves each candidate from "left" to m_windowSizes at the first mode that can hold it, so several
// adapters or modes never produce a duplicate. A 1920x1080 mode admits 1280x720, 1600x900 and
// 1920x1080, while 2560x1440 stays in "left" for a larger mode.
void Dialog::buildWindowSizes() {
    std::vector<WindowSize> left(kWindowSizeCandidates.begin(), kWindowSizeCandidates.end());
    m_windowSizes.clear();
    for (int a = 0; a < m_adapters.size(); ++a) {
        for (const DisplayMode& m : m_displayInfo.getModes(a)) {
            if (m.width < kMinWidth || m.height < kMinHeight) continue;
            for (auto it = left.begin(); it != left.end();) {
                if (it->width <= m.width && it->height <= m.height) {
                    m_windowSizes.push_back(*it);
                    // erase() invalidates the iterator and returns the next element, so the loop
                    // advances by itself only when nothing was taken.
                    it = left.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    std::sort(m_windowSizes.begin(), m_windowSizes.end(),
              [](const WindowSize& a, const WindowSize& b) { return a.width < b.width; });
}

// Refills the full-screen list for one adapter. Item 0 means the desktop size and has no entry in
// m_modeEntries, so item i + 1 belongs to entry i; loadConfig and saveConfig both rely on this
// offset.
void Dialog::adapterComboSelect(int sel) {
    m_ui->fullscreenSizeComboBox->clear();
    m_modeEntries.clear();
    m_ui->fullscreenSizeComboBox->addItem(QStringLiteral("デスクトップサイズに合わせる"));
    for (const DisplayMode& m : m_displayInfo.getModes(sel)) {
        // A mode that ModeEntry cannot represent is skipped before either list grows, which keeps
        // the two in step.
        if (m.width < kMinWidth || m.height < kMinHeight || !ModeEntry::fits(m)) continue;
        m_modeEntries.push_back(ModeEntry::of(m));
        m_ui->fullscreenSizeComboBox->addItem(
            QStringLiteral("%1x%2 %3Hz").arg(m.width).arg(m.height).arg(m.refreshRate));
    }
}

// Item 0, no selection and an index past the presets all mean a custom size, which leaves the
// fields editable. A preset fills the fields and locks them: item 2 takes m_windowSizes[1].
// saveConfig reads the fields, not the preset.
void Dialog::windowSizeComboSelect(int sel) {
    const bool custom = sel <= 0 || sel > static_cast<int>(m_windowSizes.size());
    m_ui->winWidthEdit->setReadOnly(!custom);
    m_ui->winHeightEdit->setReadOnly(!custom);
    if (custom) return;
    const WindowSize& s = m_windowSizes[static_cast<std::size_t>(sel - 1)];
    m_ui->winWidthEdit->setText(QString::number(s.width));
    m_ui->winHeightEdit->setText(QString::number(s.height));
}

void Dialog::winWidthChange(const QString& text) {
    bool ok = false;
    const int w = text.toInt(&ok, 10);
    if (ok) m_ui->winHeightEdit->setText(QString::number(w * 3 / 4));
}

void Dialog::winHeightChange(const QString& text) {
    bool ok = false;
    const int h = text.toInt(&ok, 10);
    if (ok) m_ui->winWidthEdit->setText(QString::number(h * 4 / 3));
}

void Dialog::fontComboSelect(int sel) {
    if (sel < 0) return;
    // Copies the label's current font and changes the family alone, so the preview keeps its size
    // and style.
    QFont font = m_ui->fontColorLabel->font();
    font.setFamily(m_ui->fontComboBox->itemText(sel));
    m_ui->fontColorLabel->setFont(font);
}

void Dialog::colorToolButtonClick() {
    const QColor color = QColorDialog::getColor(QColor(0, 255, 0), this, QString(), QColorDialog::DontUseNativeDialog);
    // Cancelling the colour dialog yields an invalid colour, and the present one then stays.
    if (color.isValid()) setReadColor(color);
}

// The preview label's palette is the store for the chosen colour: setReadColor writes it and
// saveConfig reads it back through here.
QColor Dialog::readColor() const { return m_ui->fontColorLabel->palette().color(QPalette::WindowText); }

void Dialog::setReadColor(const QColor& color) {
    QPalette palette = m_ui->fontColorLabel->palette();
    const QColor opaque(color.red(), color.green(), color.blue());
    // Setting all three groups keeps the colour the same when the window loses focus or the label
    // is disabled. readColor asks for the current group, so a group left out could hand back a
    // different colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, opaque);
    }
    m_ui->fontColorLabel->setPalette(palette);
}

// m_fontFiles and the combo box grow together, so one index serves both: the user sees the family,
// while the file name is what gets stored.
void Dialog::loadFontList() {
    m_fontFiles.clear();
    m_ui->fontComboBox->clear();
    for (const platform::CatalogFont& f : platform::listJapaneseFixedFonts(m_context.fonts)) {
        const std::optional<std::string> sjis = platform::utf8ToSjis(f.fileName);
        // The file name is kept as Shift_JIS bytes. A name that has no such form could not be
        // stored, so the font is not offered.
        if (!sjis) continue;
        m_fontFiles.push_back(*sjis);
        m_ui->fontComboBox->addItem(QString::fromStdString(f.family));
    }
}

// The comparison is byte for byte, including case. If no listed font matches, the selection stays
// as it was.
void Dialog::selectFontFile(const std::string& file) {
    for (std::size_t i = 0; i < m_fontFiles.size(); ++i) {
        if (m_fontFiles[i] == file) {
            m_ui->fontComboBox->setCurrentIndex(static_cast<int>(i));
            // setCurrentIndex signals no change when the index is already current, so the preview
            // is updated directly.
            fontComboSelect(static_cast<int>(i));
            return;
        }
    }
}

void Dialog::loadConfig() {
    IniFile ini;
    // Any state other than Read, not just an unreadable file, fills the controls with the
    // defaults.
    if (readSettings(ini, configPath()) != IniFile::ReadState::Read) {
        setDefaultConfig();
        return;
    }
    DialogUi& u = *m_ui;
    u.logCheckBox->setChecked(ini.intValue("log", "main", 0) != 0);
    const int width = ini.intValue("window", "width", 1280);
    const int height = ini.intValue("window", "height", 720);
    u.winWidthEdit->setText(QString::number(width));
    u.winHeightEdit->setText(QString::number(height));
    // Start as a custom size, with the stored numbers already in the fields, then pick the preset
    // that equals them, if there is one. A stored 1300x800 therefore stays editable.
    u.windowSizeComboBox->setCurrentIndex(0);
    windowSizeComboSelect(0);
    for (std::size_t i = 0; i < m_windowSizes.size(); ++i) {
        if (m_windowSizes[i].width == width && m_windowSizes[i].height == height) {
            u.windowSizeComboBox->setCurrentIndex(static_cast<int>(i) + 1);
        }
    }
    int adapter = ini.intValue("window", "adapter", 0);
    // The stored adapter may no longer be present; such an index falls back to the first.
    if (adapter < 0 || adapter >= m_adapters.size()) adapter = 0;
    u.adapterComboBox->setCurrentIndex(adapter);
    // This must come before the search for the stored full-screen mode below, since it rebuilds
    // m_modeEntries for the chosen adapter.
    adapterComboSelect(adapter);
    const int fullWidth = ini.intValue("window", "fullWidth", 0);
    const int fullHeight = ini.intValue("window", "fullHeight", 0);
    const int fullRefresh = ini.intValue("window", "fullRefresh", 0);
    u.vsyncCheckBox->setChecked(ini.intValue("window", "vsync", 1) != 0);
    u.disableScreenSaverCheckBox->setChecked(ini.intValue("window", "disableScreenSaver", 0) != 0);
    const int fit = ini.intValue("window", "fitMode", 0);
    u.fullScreenFitcomboBox->setCurrentIndex(fit >= 0 && fit < u.fullScreenFitcomboBox->count() ? fit : -1);
    // The desktop size remains selected if no entry matches. The search stops at the first match,
    // so a stored rate of 0 takes the first listed mode of that size.
    u.fullscreenSizeComboBox->setCurrentIndex(0);
    for (std::size_t i = 0; i < m_modeEntries.size(); ++i) {
        const ModeEntry& e = m_modeEntries[i];
        // A stored refresh rate of 0 (or none) asks for the size at any rate.
        const bool rateMatches = fullRefresh == 0 || e.refreshRate() == fullRefresh;
        if (e.width == fullWidth && e.height() == fullHeight && rateMatches) {
            u.fullscreenSizeComboBox->setCurrentIndex(static_cast<int>(i) + 1);
            break;
        }
    }
    u.changeWindowCheckBox->setChecked(ini.intValue("window", "size", 0) != 0);
    // A missing value reads as 1, and any number outside the enum also selects the window.
    switch (static_cast<WindowModeValue>(ini.intValue("window", "windowMode", 1))) {
        case WindowModeValue::FullScreen:
            u.windowFullRadioButton->setChecked(true);
            break;
        case WindowModeValue::Unchanged:
            break;
        default:
            u.windowWinRadioButton->setChecked(true);
            break;
    }
    selectFontFile(trimText(ini.value("text", "font").value_or(kDefaultFontFile)));
    const std::string colorText = ini.value("text", "readColor").value_or(kDefaultReadColor);
    const auto v = static_cast<std::uint32_t>(hexToInt(colorText));
    u.readColorCheckBox->setChecked(ini.intValue("text", "readColorChange", 1) != 0);
    u.lowMemoryCheckBox->setChecked(ini.intValue("window", "drawtexture", 0) != 0);
    // The top byte is dropped and the other three are red, green and blue: 0xff102030 gives 16,
    // 32, 48.
    setReadColor(QColor(int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)));
}

// Changes the loaded contents in memory; writeSettings puts them on disk afterwards. Keys not set
// here keep what was read.
void Dialog::saveConfig(IniFile& ini) const {
    const DialogUi& u = *m_ui;
    ini.setInt("log", "main", checked(u.logCheckBox));
    // An empty adapter list has the index -1, which is stored as 0, the first adapter.
    ini.setInt("window", "adapter", u.adapterComboBox->currentIndex() < 0 ? 0 : u.adapterComboBox->currentIndex());
    ini.setInt("window", "vsync", checked(u.vsyncCheckBox));
    ini.setInt("window", "disableScreenSaver", checked(u.disableScreenSaverCheckBox));
    ini.setInt("text", "readColorChange", checked(u.readColorCheckBox));
    ini.setInt("window", "drawtexture", checked(u.lowMemoryCheckBox));
    // An empty or non-numeric field is stored as 0.
    ini.setInt("window", "width", decimalOf(u.winWidthEdit->text()));
    ini.setInt("window", "height", decimalOf(u.winHeightEdit->text()));
    ini.setInt(
        "window", "windowMode",
        static_cast<int>(u.windowFullRadioButton->isChecked() ? WindowModeValue::FullScreen : WindowModeValue::Window));
    ini.setInt("window", "size", checked(u.changeWindowCheckBox));
    const QColor c = readColor();
    // Each channel is padded to two hex digits, so that the text has a fixed length for loadConfig
    // to split: 16, 5, 255 becomes "0xff1005ff".
    ini.setText("text", "readColor",
                QStringLiteral("0xff%1%2%3")
                    .arg(c.red(), 2, 16, QLatin1Char('0'))
                    .arg(c.green(), 2, 16, QLatin1Char('0'))
                    .arg(c.blue(), 2, 16, QLatin1Char('0'))
                    .toStdString());
    const int mode = u.fullscreenSizeComboBox->currentIndex();
    // The desktop-size item and an empty selection keep the default-constructed entry; item n
    // takes entry n - 1.
    ModeEntry full;
    if (mode >= 1 && mode <= static_cast<int>(m_modeEntries.size())) full = m_modeEntries[std::size_t(mode - 1)];
    ini.setInt("window", "fullWidth", full.width);
    ini.setInt("window", "fullHeight", full.height());
    ini.setInt("window", "fullRefresh", full.refreshRate());
    // A stored fit the game does not have shows no item; it is not replaced
    // by a value the game has even less.
    if (u.fullScreenFitcomboBox->currentIndex() >= 0) {
        ini.setInt("window", "fitMode", u.fullScreenFitcomboBox->currentIndex());
    }
    const int font = u.fontComboBox->currentIndex();
    // With no font listed the stored choice stays as it is.
    if (font >= 0 && font < static_cast<int>(m_fontFiles.size())) {
        ini.setText("text", "font", m_fontFiles[static_cast<std::size_t>(font)]);
    }
}

// Fills the controls when "config.ini" gave no settings. Nothing is stored until a save.
void Dialog::setDefaultConfig() {
    DialogUi& u = *m_ui;
    u.windowWinRadioButton->setChecked(true);
    if (u.windowSizeComboBox->count() > 1) {
        // Item 1 is the first preset, and m_windowSizes is sorted by width, so this is the
        // narrowest size on offer.
        u.windowSizeComboBox->setCurrentIndex(1);
        windowSizeComboSelect(1);
    } else {
        // No preset fits any display: the game's own default size, editable.
        u.windowSizeComboBox->setCurrentIndex(0);
        u.winWidthEdit->setText(QString::number(kMinWidth));
        u.winHeightEdit->setText(QString::number(kMinHeight));
        windowSizeComboSelect(0);
    }
    if (u.adapterComboBox->count() > 0) u.adapterComboBox->setCurrentIndex(0);
    u.vsyncCheckBox->setChecked(true);
    u.fullscreenSizeComboBox->setCurrentIndex(0);
    u.fullScreenFitcomboBox->setCurrentIndex(0);
    u.disableScreenSaverCheckBox->setChecked(false);
    u.readColorCheckBox->setChecked(true);
    u.logCheckBox->setChecked(false);
    u.lowMemoryCheckBox->setChecked(false);
    // The first font is the fallback; selectFontFile replaces it only if the default file is in
    // the list.
    if (u.fontComboBox->count() > 0) u.fontComboBox->setCurrentIndex(0);
    selectFontFile(kDefaultFontFile);
    setReadColor(kDefaultReadColorRgb);
}

}  // namespace config
