// Status codes of the base library's operations. Operations return them, and KvError carries one when thrown.
#pragma once

namespace Kvix {

enum ErrorStatus : int {
  eOk = 0,
  eNotImplementedYet = 1,
  eNotApplicable = 2,  // the operation does not apply to this object (e.g. a fixed property set)
  eInvalidInput = 3,
  eNotThatKindOfClass = 4,
  eKeyNotFound = 5,
  eOutOfMemory = 6,
  eNullObjectId = 7,
  eWasErased = 8,
  eInvalidContext = 9,
  eDuplicateKey = 10,
  eInvalidIndex = 24,
  eNotOpenForWrite = 250,          // a write outside the object's edit bracket
  eNoRasterImage = 506,            // an image was asked of an object that holds none
  ePendingRenditionError = 20051,  // the renderer holds an error not yet reported when an update starts
};

}  // namespace Kvix

namespace KvixEx {

// Extended codes, above the range of Kvix::ErrorStatus.
enum ErrorStatusEx : int {
  eValueOutOfInt32Range = 3037,
  eRendererError = 3041,  // an error of the shader renderer; its context carries the text
};

}  // namespace KvixEx
