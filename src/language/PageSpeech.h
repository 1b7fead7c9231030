#pragma once

#include "db/GridModel.h"
#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageSpeech;
}

namespace qv::language {

class SpeechLanguages;

// The speech tab: the display language, the languages of the text table
// (adding one pre-filled with the English texts, deleting an added one after
// the typed confirmation word), the translation of the display language's
// texts one by one in the language grid, and the exchange of a language's
// texts with a text file.
class PageSpeech : public qv::pages::Page {
    Q_OBJECT
public:
    PageSpeech(const qv::pages::PageContext &context, SpeechLanguages &languages, QWidget *parent = nullptr);
    ~PageSpeech() override;

    // Fills the language box with the codes of the language columns,
    // sorted, the display language chosen.
    void fillLanguages(const QStringList &languageColumns);
    void placeTexts() override;

signals:
    // The settings record names a new display language; the window shows it.
    void displayLanguageChosen();
    // The user wants the captions read anew from the text table.
    void textsRefreshRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ComboBoxSpeechSelect(int index);
    void TabSheetSpeechShow();
    void EditNewLanguageEdited(const QString &text);
    void EditNewLanguageChange();
    void ButtonSaveNewLanguageClick();
    void ButtonDeleteLanguageClick();
    void ShowLanguageGrid();
    void dsLanguageDataChange();
    void EditEditSpeechChange();
    void EditEditSpeechReturn();
    void ButtonSaveTranslationClick();
    void ButtonRefreshLanguageClick();
    void ButtonExportSpeechFileClick();
    void ButtonImportLanguageFileClick();

    // The code typed in the code field, in capitals.
    QString typedCode() const;
    // Whether the grid shows an added language whose texts may be edited.
    bool ownLanguage() const;
    void fitGridColumns();
    void selectGridRow(int row);
    int gridRowOfTag(int tag) const;

    std::unique_ptr<Ui::PageSpeech> ui;
    SpeechLanguages &m_languages;
    qv::db::GridModel m_grid;
    // The display language the grid was opened for.
    QString m_gridLanguage;
};

} // namespace qv::language
