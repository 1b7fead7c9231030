#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageSpeech;
}

namespace qv::language {

// The speech tab: choosing the display language (language maintenance joins
// it later).
class PageSpeech : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageSpeech(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageSpeech() override;

    // Fills the language box with the codes of the language columns, sorted.
    void fillLanguages(const QStringList &languageColumns);

signals:
    // The settings record names a new display language; the window shows it.
    void displayLanguageChosen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ComboBoxSpeechSelect(int index);
    void TabSheetSpeechShow();

    std::unique_ptr<Ui::PageSpeech> ui;
};

} // namespace qv::language
