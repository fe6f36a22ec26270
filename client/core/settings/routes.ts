import type { AreaViews } from '@/core/router/areaViews'

export default {
  settings: () => import('./SettingsPage.vue'),
} satisfies AreaViews
