// The assistant's writers: the record and todo endpoints, the tag library and the account's time,
// handed to the core assistant (which cannot import these areas) when the application starts.

import { useAuthStore } from '@/core/auth/store'
import { installAssistantWriters } from '@/core/assistant/writers'
import { recordsApi } from '@/records/api'
import { useTimeRecordStore } from '@/records/store'
import { todayInZone, wallClockToInstant } from '@/core/time/timeZone'
import type { WireRecordInput } from '@/records/types'
import { todoEndpoints } from '@/todos/api'
import { announceTodoChange } from '@/core/api/todoChanges'
import type { TodoDraft } from '@/todos/types'
import { refusalText } from '@/core/api/failureText'

function refusal(
  body: { success?: boolean; message?: string; error?: string },
  fallback: string,
): Error | null {
  if (body?.success) return null
  return new Error(refusalText(body) || fallback)
}

function libraryOf(): string[] {
  const list = useAuthStore().user?.settings?.customTags
  return Array.isArray(list) ? list.filter((x): x is string => typeof x === 'string') : []
}

export function installApplicationAssistantWriters(): void {
  installAssistantWriters({
    library: libraryOf,
    async addTags(paths) {
      // Only the list changes; the service merges the settings it is sent.
      await useAuthStore().updateProfile({ settings: { customTags: [...libraryOf(), ...paths] } })
    },
    async saveRecord(body) {
      const reply = await recordsApi.createRecord(body as unknown as WireRecordInput)
      const refused = refusal(reply, '保存记录失败')
      if (refused) throw refused
      useTimeRecordStore().invalidateRecordLoads()
    },
    async saveTodo(body) {
      const reply = await todoEndpoints.create(body as unknown as TodoDraft)
      const refused = refusal(reply, '创建待办失败')
      if (refused) throw refused
    },
    toInstant: (wall) => wallClockToInstant(wall, useTimeRecordStore().timeZone),
    context() {
      const zone = useTimeRecordStore().timeZone
      return { referenceDate: todayInZone(zone), timeZone: zone, now: new Date().toISOString() }
    },
    announceTodoChange,
  })
}
