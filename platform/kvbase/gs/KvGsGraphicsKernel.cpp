/*
 * Compares kernel descriptors by the names in their '|'-separated feature lists, and hands model
 * reactors on to the model they are meant for, ignoring a null model.
 */
#include "kvbase/gs/KvGsGraphicsKernel.h"

#include "kvbase/gs/KvGsModel.h"

namespace {

// The features named in a descriptor, split at '|'.
std::vector<std::wstring> featureList(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t start = 0;
  // After a trailing '|' start equals the size, and substr gives an empty item that is skipped:
  // "Display||Plot|" yields Display and Plot.
  while (start <= text.size()) {
    const size_t end = text.find(L'|', start);
    std::wstring item = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!item.empty())
      out.push_back(item);
    if (end == std::wstring::npos)
      break;
    start = end + 1;
  }
  return out;
}

}  // namespace

bool KvGsKernelDescriptor::supports(const KvGsKernelDescriptor& other) const {
  const std::vector<std::wstring> mine = featureList(m_features);
  // Names must match whole and in case; a request that names no feature is supported by every
  // descriptor.
  for (const std::wstring& wanted : featureList(other.m_features)) {
    bool found = false;
    for (const std::wstring& have : mine)
      found = found || have == wanted;
    if (!found)
      return false;
  }
  return true;
}

void KvGsGraphicsKernel::addModelReactor(KvGsModel* model, KvGsModelReactor* reactor) {
  if (model)
    model->addModelReactor(reactor);
}

void KvGsGraphicsKernel::removeModelReactor(KvGsModel* model, KvGsModelReactor* reactor) {
  if (model)
    model->removeModelReactor(reactor);
}
