import { defineAsyncComponent } from 'vue'
import type { Component } from 'vue'
import type { GroupId } from './settingsGroups'

/**
 * Panels that other parts of the client add to the settings page. A part provides them from its
 * own `settingsPanels.ts` (for example `client/focus/settingsPanels.ts`):
 *
 *   export default [
 *     { group: 'habit', order: 10, load: () => import('./views/ReminderSettings.vue') },
 *   ] satisfies SettingsPanelEntry[]
 *
 * A group without panels is left out of the page and its index.
 */
export interface SettingsPanelEntry {
  group: GroupId
  /** Position inside the group among the added panels; the page's own panels come first. */
  order: number
  load: () => Promise<Component | { default: Component }>
}

export interface SettingsPanel {
  group: GroupId
  order: number
  component: Component
}

export function collectSettingsPanels(
  modules: Record<string, { default?: SettingsPanelEntry[] }>,
): SettingsPanel[] {
  const panels: SettingsPanel[] = []
  for (const module of Object.values(modules)) {
    for (const entry of module.default ?? []) {
      panels.push({
        group: entry.group,
        order: entry.order,
        component: defineAsyncComponent(entry.load as never),
      })
    }
  }
  return panels.sort((a, b) => a.order - b.order)
}

const modules = import.meta.glob<{ default?: SettingsPanelEntry[] }>(
  ['../../*/settingsPanels.ts', '../*/settingsPanels.ts', '!../settings/settingsPanels.ts'],
  {
    eager: true,
  },
)

export const addedSettingsPanels: SettingsPanel[] = collectSettingsPanels(modules)
