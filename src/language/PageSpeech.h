#pragma once

#include "db/GridModel.h"
#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageSpeech;
}

namespace qv::language {

class DisplayTexts;
class SpeechLanguages;

// The speech tab: the display language, the languages of the text table
// (adding one pre-filled with the English texts, deleting an added one after
// the typed confirmation word), the translation of the display language's
// texts one by one in the language grid, and the exchange of a language's
// texts with a text file.
class PageSpeech : public qv::pages::Page {
    Q_OBJECT
public:
    // The display language is changed through the workstation's options;
    // displayTexts reads its texts anew on the refresh button.
    PageSpeech(const qv::pages::PageContext &context, SpeechLanguages &languages, DisplayTexts &displayTexts,
        QWidget *parent = nullptr);
    ~PageSpeech() override;

    // Fills the language box with the codes of the language columns,
    // sorted, the display language chosen.
    void fillLanguages(const QStringList &languageColumns);
    void placeTexts() override;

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
    DisplayTexts &m_displayTexts;
    qv::db::GridModel m_grid;
    // The display language the grid was opened for.
    QString m_gridLanguage;
};

} // namespace qv::language
