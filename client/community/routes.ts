import type { AreaViews } from '@/core/router/areaViews'

export default {
  community: () => import('./views/CommunityPage.vue'),
} satisfies AreaViews
