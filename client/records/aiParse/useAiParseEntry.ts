// The capture box's "AI 解析" entry: its button is the page's own assistant entry (the floating
// assistant button hides while it is on screen), and closing the panel ends its work.
import { nextTick, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { registerPageEntry } from '@/core/assistant/pageEntry'
import { useTimeRecordStore } from '../store'
import type AiParsePanel from './AiParsePanel.vue'

interface AiParseEntryOptions {
  onOpen: (open: boolean) => void
  onBusy: (busy: boolean) => void
}

export function useAiParseEntry({ onOpen, onBusy }: AiParseEntryOptions) {
  const recordStore = useTimeRecordStore()
  const aiOpen = ref(false)
  const aiBusy = ref(false)
  const aiPanel = ref<InstanceType<typeof AiParsePanel> | null>(null)
  const aiButton = ref<HTMLButtonElement | null>(null)

  let stopEntry: (() => void) | undefined
  onMounted(() => {
    if (aiButton.value) stopEntry = registerPageEntry(aiButton.value)
  })
  onBeforeUnmount(() => stopEntry?.())

  function startAiParse(): void {
    aiOpen.value = true
    void nextTick(() => aiPanel.value?.parse())
  }
  watch(aiOpen, (open) => {
    onOpen(open)
    if (!open) {
      aiBusy.value = false
      onBusy(false)
    }
  })
  function onAiSaved(): void {
    // The page's day and month lists reload through the store's revision.
    recordStore.invalidateRecordLoads()
  }

  return { aiOpen, aiBusy, aiPanel, aiButton, startAiParse, onAiSaved }
}
