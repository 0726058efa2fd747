// What the graphics model asks of the classic device it draws on: the model sits below the devices, so it reaches its
// device through this face, which the classic device base implements.
#pragma once

class KvGiDrawable;

class KvGsModelDevice {
 public:
  virtual ~KvGsModelDevice() = default;
  // Takes a highlight's drawable out of the device's transients; false when the device held none.
  virtual bool removeTransient(KvGiDrawable* drawable) = 0;
  virtual bool isDrawDragging() const = 0;
};
