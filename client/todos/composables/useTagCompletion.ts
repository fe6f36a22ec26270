// "#" completion in the todo editors, ordered by how often the loaded time records use each tag.
import { useTimeRecordStore } from '@/records/store'
import {
  useTagCompletion as useCompletion,
  type TagCompletionOptions,
} from '@/tags/composables/useTagCompletion'

export function useTagCompletion(options: TagCompletionOptions = {}) {
  return useCompletion({ records: () => useTimeRecordStore().records, ...options })
}
