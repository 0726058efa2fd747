// The module object that serves a window, the classic or the shader-renderer one, and so makes its devices. The
// module objects sit above the layouts; module/entry defines this.
#pragma once

class KvGsBaseModule;

KvGsBaseModule* kvgsServingModule(bool shaderRenderer);
