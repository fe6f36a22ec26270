// Every test file starts as the application does: the frame's links between the areas are
// installed (each part still loads only when a test's page asks for it). It also starts where a
// page is once its first requests and texts have come: the whole Simplified Chinese catalogue is
// in place and the HTTP library is loaded, so a test's first request takes as long as any other.
// Tests of the loading itself import fresh copies of these modules.
import { installAreaLinks } from '@/areaLinks'
import { i18n } from '@/core/i18n'
import zhCN from '@/messages/zh-CN/index'

installAreaLinks()
i18n.global.setLocaleMessage('zh', zhCN)
await import('@/core/api/axiosTransport')
