import type { AreaViews } from '@/core/router/areaViews'

export default {
  achievement: () => import('./views/AchievementPage.vue'),
} satisfies AreaViews
