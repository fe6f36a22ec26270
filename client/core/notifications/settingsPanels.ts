import type { SettingsPanelEntry } from '@/core/settings/settingsPanels'

export default [
  { group: 'habit', order: 0, load: () => import('./ReminderSettings.vue') },
] satisfies SettingsPanelEntry[]
