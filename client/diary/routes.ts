import type { AreaViews } from '@/core/router/areaViews'

export default {
  diary: () => import('./views/DiaryView.vue'),
} satisfies AreaViews
