#pragma once
// A process-wide interface that the GUI installs and tests replace, with a
// stand-in that answers until something is installed. GUI thread only.
template <class Interface>
class ServiceSlot {
public:
    explicit ServiceSlot(Interface& standIn) : standIn_(standIn) {}
    Interface& Get() const { return installed_ ? *installed_ : standIn_; }
    // Installs `service` (null restores the stand-in); returns the previous one.
    Interface* Set(Interface* service) {
        Interface* previous = installed_;
        installed_ = service;
        return previous;
    }

private:
    Interface& standIn_;
    Interface* installed_ = nullptr;
};
