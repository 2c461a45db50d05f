#pragma once

#include <QList>
#include <QString>

namespace orvel::data {

// One recipient device: (device id, user id).
struct DeviceAddress {
    QString deviceId;
    QString userId;
    friend bool operator==(const DeviceAddress&, const DeviceAddress&) = default;
};

// An insertion-ordered set of addresses.
class DeviceAddressSet {
public:
    DeviceAddressSet() = default;
    DeviceAddressSet(std::initializer_list<DeviceAddress> items) {
        for (const auto& a : items) insert(a);
    }
    // Adds the address unless it is already there; says whether it was added.
    bool insert(const DeviceAddress& address) {
        if (items_.contains(address)) return false;
        items_.append(address);
        return true;
    }
    bool contains(const DeviceAddress& address) const { return items_.contains(address); }
    // Takes the address out; says whether it was there.
    bool remove(const DeviceAddress& address) { return items_.removeOne(address); }
    bool isEmpty() const { return items_.isEmpty(); }
    qsizetype size() const { return items_.size(); }
    const QList<DeviceAddress>& items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    friend bool operator==(const DeviceAddressSet&, const DeviceAddressSet&) = default;

private:
    QList<DeviceAddress> items_;
};

}  // namespace orvel::data
