import type { AreaViews } from '@/core/router/areaViews'

export default {
  analytics: () => import('./views/AnalyticsPage.vue'),
} satisfies AreaViews
