import type { MessageTree } from '../types'

// Texts of the one-sentence time parser and of the capture preview's length rules.
export default {
  timeParser: {
    errors: {
      emptyInput: '输入为空',
      missingContent: '缺少活动内容',
      endNotAfterStart: '结束时间必须晚于开始时间',
      openStartOnly: '只有开始时间',
      unrecognisedTime: '无法识别时间格式',
      skippedTime: '该时间在当前时区不存在，请选择其他时间',
    },
    openStartHint: '从 {time} 开始：保存后显示为“进行中”，做完点“结束”补上结束时间',
    duration: {
      hours: '{hours}小时',
      minutes: '{minutes}分钟',
      hoursMinutes: '{hours}小时{minutes}分钟',
    },
  },
  timeRecord: {
    input: {
      tooLong: '记录内容过长（{count}字），超过限制（500字）。建议分成多条记录或精简内容。',
      contentOnly: '请补充活动内容！只有标签是不够的哦，需要描述一下具体做了什么 😊',
      contentWarning: '内容较长（{count}字），建议精简到400字以内',
    },
  },
} satisfies MessageTree
