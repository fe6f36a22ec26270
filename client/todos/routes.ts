import type { AreaViews } from '@/core/router/areaViews'

// Until the full todo workspace arrives, /todo shows today's list.
export default {
  todo: () => import('./views/TodoDayPage.vue'),
} satisfies AreaViews
