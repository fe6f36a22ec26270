import type { AreaViews } from '@/core/router/areaViews'

export default {
  'time-record': () => import('./views/RecordPage.vue'),
} satisfies AreaViews
