import type { MessageTree } from '../types'

// Texts of the one-sentence time parser and of the capture preview's length rules.
export default {
  timeParser: {
    errors: {
      emptyInput: '輸入為空',
      missingContent: '缺少活動內容',
      endNotAfterStart: '結束時間必須晚於開始時間',
      openStartOnly: '只有開始時間',
      unrecognisedTime: '無法識別時間格式',
      skippedTime: '該時間在目前時區不存在，請選擇其他時間',
    },
    openStartHint: '從 {time} 開始：儲存後顯示為「進行中」，做完點「結束」補上結束時間',
    duration: {
      hours: '{hours}小時',
      minutes: '{minutes}分鐘',
      hoursMinutes: '{hours}小時{minutes}分鐘',
    },
  },
  timeRecord: {
    input: {
      tooLong: '記錄內容過長（{count}字），超過限制（500字）。建議分成多筆記錄或精簡內容。',
      contentOnly: '請補充活動內容！只有標籤是不夠的喔，需要描述一下具體做了什麼 😊',
      contentWarning: '內容較長（{count}字），建議精簡到400字以內',
    },
  },
} satisfies MessageTree
