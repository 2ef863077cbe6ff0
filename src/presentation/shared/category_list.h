/*
 * Presents category records through RecordList by giving it a fixed table of two roles, each with
 * a function that reads one field.
 */
#pragma once

#include "data/models/category_model.h"
#include "presentation/shared/record_list_model.h"

// Categories as every screen lists them: roles categoryId and categoryName.
class CategoryList : public RecordList<CategoryModel> {
public:
    // The role names are plain strings, independent of the field names they match.
    explicit CategoryList(QObject *parent = nullptr)
        : RecordList<CategoryModel>(
              {{"categoryId", [](const CategoryModel &category) { return QVariant(category.categoryId); }},
               {"categoryName",
                [](const CategoryModel &category) { return QVariant(category.categoryName); }}},
              parent) {}
};
