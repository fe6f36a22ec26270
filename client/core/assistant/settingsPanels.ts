import type { SettingsPanelEntry } from '@/core/settings/settingsPanels'

export default [
  { group: 'ai', order: 0, load: () => import('./AssistantSettings.vue') },
] satisfies SettingsPanelEntry[]
