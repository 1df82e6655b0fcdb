#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "game/items/CollectibleType.h"

namespace game {

inline constexpr size_t kMaterialCount = 5;
// Every material in the order of its saved number.
inline constexpr std::array<CollectibleType, kMaterialCount> kAllMaterials = {
    CollectibleType::Brick, CollectibleType::Cement, CollectibleType::Grass, CollectibleType::Gold,
    CollectibleType::Wood};

// One value per material, keyed by kind: the one place where a component splits by material. Built
// from rows naming their kind, so a table cannot be out of order; a kind missing or given twice does
// not compile when the table is constinit.
template <class T>
class MaterialTable {
public:
    struct Row {
        CollectibleType kind;
        T value;
    };

    constexpr MaterialTable(std::initializer_list<Row> rows) : values_{} {
        std::array<bool, kMaterialCount> seen{};
        for (const Row& row : rows) {
            const size_t index = Index(row.kind);
            if (seen[index]) throw "a material is given twice";
            seen[index] = true;
            values_[index] = row.value;
        }
        for (bool given : seen)
            if (!given) throw "a material is missing";
    }

    constexpr const T& operator[](CollectibleType kind) const { return values_[Index(kind)]; }

private:
    static constexpr size_t Index(CollectibleType kind) {
        const auto index = static_cast<size_t>(kind);
        if (index >= kMaterialCount) throw "not a material";
        return index;
    }

    std::array<T, kMaterialCount> values_;
};

// The material's name as content and log lines write it.
constexpr std::string_view MaterialName(CollectibleType kind) {
    constexpr MaterialTable<std::string_view> kNames{{CollectibleType::Brick, "Brick"},
                                                     {CollectibleType::Cement, "Cement"},
                                                     {CollectibleType::Grass, "Grass"},
                                                     {CollectibleType::Gold, "Gold"},
                                                     {CollectibleType::Wood, "Wood"}};
    return static_cast<size_t>(kind) < kMaterialCount ? kNames[kind] : std::string_view("Item");
}

}  // namespace game
