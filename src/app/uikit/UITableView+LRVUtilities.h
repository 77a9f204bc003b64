#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/uikit/UINib+LRVUtilities.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// Cells registered and dequeued by their class: the reuse identifier is the class name
// followed by the sub-identifier, and a nib named like the class wins over the class.
namespace LRVUtilities {

using TableCellFactory = std::function<std::shared_ptr<ui::TableViewCell>(const std::string&)>;

// Registers the cached nib named like the class; false when there is none.
bool registerTableViewCellNib(ui::TableView& table, const std::string& className,
                              const std::string& subIdentifier);
std::shared_ptr<ui::TableViewCell> dequeueReusableCell(ui::TableView& table,
                                                       const std::string& className,
                                                       const std::string& subIdentifier,
                                                       const TableCellFactory& factory);
std::shared_ptr<ui::TableViewCell> cellForQueryingHeight(ui::TableView& table,
                                                         const std::string& className,
                                                         const std::string& subIdentifier,
                                                         const TableCellFactory& factory);
// The number of measuring cells the table keeps.
std::size_t cellHeightQueryingCacheCount(ui::TableView& table);

template <class Cell>
TableCellFactory tableCellFactory() {
    return [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
        return std::make_shared<Cell>(ui::TableViewCellStyle::Default, identifier);
    };
}

template <class Cell>
void registerTableViewCellClass(ui::TableView& table, const std::string& subIdentifier = {}) {
    if (!registerTableViewCellNib(table, className<Cell>(), subIdentifier))
        table.registerClass<Cell>(className<Cell>() + subIdentifier);
}
// Dequeued by the reuse identifier, else a new cell of the class.
template <class Cell>
std::shared_ptr<Cell> dequeueReusableCellWithClass(ui::TableView& table,
                                                   const std::string& subIdentifier = {}) {
    return std::dynamic_pointer_cast<Cell>(
        dequeueReusableCell(table, className<Cell>(), subIdentifier, tableCellFactory<Cell>()));
}
// The table's measuring cell of the class, as wide as the table and laid out.
template <class Cell>
std::shared_ptr<Cell> cellForQueryingHeightWithClass(ui::TableView& table,
                                                     const std::string& subIdentifier = {}) {
    return std::dynamic_pointer_cast<Cell>(
        cellForQueryingHeight(table, className<Cell>(), subIdentifier, tableCellFactory<Cell>()));
}

}  // namespace LRVUtilities
