import type { AreaViews } from '@/core/router/areaViews'

export default {
  'tag-management': () => import('./views/TagManagementPage.vue'),
} satisfies AreaViews
