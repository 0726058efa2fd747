// The native leg has no GL: the probe finds no renderer.
#include "renderer/core/KvTrGL2RenderFactory.h"

KvTrGL2RendererStrings kvTrProbeGLRenderer(KvTrVisRenderClient*) { return {}; }
