import type { SettingsPanelEntry } from '@/core/settings/settingsPanels'

export default [
  { group: 'ai', order: 10, load: () => import('./settings/ImprintSettings.vue') },
] satisfies SettingsPanelEntry[]
