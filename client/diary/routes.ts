import type { AreaViews } from '@/core/router/areaViews'

export default {
  diary: () => import('./views/DiaryEditorPage.vue'),
} satisfies AreaViews
