#pragma once
// The dialog's widgets, each named as the dialog refers to it, laid out in a
// 640 x 480 window that grows only as far as its texts need.
#include <QtWidgets>

namespace config {

class DialogUi {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
    // Fixes the window at its size: 640 x 480, or more where the texts and
    // the combos' items need it.
    void fitWindow(QDialog* dialog);

    QTabWidget* tabWidget;
    QPushButton *saveButton, *cancelButton, *defaultButton;

    // Tab 0, general.
    QWidget* tab;
    QGroupBox* groupBox;
    QRadioButton *windowWinRadioButton, *windowFullRadioButton;
    QLabel *label_5, *label_4, *label, *label_2, *label_3, *label_19;
    QComboBox *adapterComboBox, *fullscreenSizeComboBox, *windowSizeComboBox, *fullScreenFitcomboBox;
    QCheckBox *vsyncCheckBox, *disableScreenSaverCheckBox, *changeWindowCheckBox;
    QLineEdit *winWidthEdit, *winHeightEdit;
    QGroupBox* groupBox_2;
    QCheckBox *logCheckBox, *lowMemoryCheckBox;
    QGroupBox* groupBox_3;
    QLineEdit *saveFolderEdit, *captureFolderEdit;
    QPushButton *saveFolderButton, *captureFolderButton, *clearSaveButton, *clearSystemButton;
    QGroupBox* groupBox_4;
    QLabel *label_13, *fontColorLabel;
    QComboBox* fontComboBox;
    QCheckBox* readColorCheckBox;
    QToolButton* colorToolButton;

    // Tab 1, keyboard.
    QWidget* tab_3;
    QLabel *label_10, *label_11, *label_12;
    QListView* actionListView;
    QTableView* registTableView;
    QComboBox* keyCodeComboBox;
    QCheckBox *ctrlCheckBox, *altCheckBox, *shiftCheckBox;
    QPushButton *registKeyButton, *deleteKeyButton;

    // Tab 2, controller.
    QWidget* tab_2;
    QLabel *label_6, *label_7, *label_8, *label_9, *label_21, *label_14, *label_15, *label_16, *label_17;
    QLabel *label_18, *label_20, *testLabel;
    QComboBox *comboUpBox, *comboLeftBox, *comboRightBox, *comboDownBox;
    QComboBox *comboABox, *comboBBox, *comboCBox, *comboDBox;
    QComboBox *comboSkipBox, *comboKSkipBox, *comboPageUpBox, *comboPageDownBox;
    QSlider* houkouSlider;

private:
    void setupGeneralTab();
    void setupKeysTab();
    void setupJoypadTab();
};

}  // namespace config
