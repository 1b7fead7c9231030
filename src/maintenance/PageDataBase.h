#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageDataBase;
}

namespace qv::db {
class BackgroundRead;
}

namespace qv::maintenance {

// The database tab: backup, restore, import and the database figures.
class PageDataBase : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageDataBase(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageDataBase() override;

    // What the engine says about the open database, shown on demand.
    void setDatabaseInformation(const QString &information);
    // The tab is shown: the four database figures are counted anew on a
    // worker, each shown as it comes; figuresShown() follows the last (or
    // a read that failed, which error.dat notes).
    void TabSheetDataBaseShow();
    void placeTexts() override;

signals:
    void figuresShown();

private:
    void readFigure(int index);

    std::unique_ptr<Ui::PageDataBase> ui;
    qv::db::BackgroundRead *m_reader = nullptr;
};

} // namespace qv::maintenance
