// The automation objects of a graph: collections of filters, pins and registered filters,
// and the filter, pin and registered-filter objects in them.
#pragma once

#include <string>
#include <vector>

#include "media/graph/interfaces.h"

namespace media {

struct RegisteredFilter {
    std::string friendly_name;
    std::string factory;
};

/// Every element factory under its long name, after the well-known names the program relies
/// on ("AVI Mux", "File writer"); the same order on every call.
const std::vector<RegisteredFilter>& RegisteredFilters();

HRESULT MakeFilterCollection(IGraphBuilder* graph, IAMCollection** out);
HRESULT MakeRegFilterCollection(IGraphBuilder* graph, IAMCollection** out);
HRESULT MakeFilterInfo(IGraphBuilder* graph, IBaseFilter* filter, IFilterInfo** out);
HRESULT MakePinInfo(IGraphBuilder* graph, IPin* pin, IPinInfo** out);

}  // namespace media
