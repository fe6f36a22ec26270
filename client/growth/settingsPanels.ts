import type { SettingsPanelEntry } from '@/core/settings/settingsPanels'

export default [
  { group: 'habit', order: 50, load: () => import('./components/GrowthSettings.vue') },
] satisfies SettingsPanelEntry[]
